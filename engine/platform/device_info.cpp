/*
 * Answers questions about the device and the app: a lasting device id, model, system name,
 * version, and package and advertising ids. One mutex-guarded state holds the overrides and the
 * cached device id. The id is read from the data folder, or made and stored there when no valid
 * one is found. The advertising id is handed over through a callback posted to the main thread.
 */
#include "engine/platform/device_info.h"

#include <openssl/rand.h>
#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>

#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/platform/data_folder.h"

#ifndef TORUS_VERSION
#define TORUS_VERSION "0.0.0"
#endif

namespace eng {
namespace {

struct DeviceState {
    std::mutex mutex;
    std::optional<std::string> packageId;
    std::optional<std::string> advertisingId;
    std::filesystem::path idFolder;  // the data folder the cached id belongs to
    std::string deviceId;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

// Upper-case digits are refused, so a file holding them leads to a new id.
bool IsDeviceId(std::string_view s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Each byte becomes two digits, high half first: 0xa7 gives "a7". Sixteen bytes make the 32
// characters that IsDeviceId asks for. If OpenSSL has no random bytes to give, std::random_device
// fills in.
std::string NewDeviceId() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        std::random_device rd;
        for (auto& b : bytes) b = static_cast<unsigned char>(rd());
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        id += kDigits[b >> 4];
        id += kDigits[b & 0x0f];
    }
    return id;
}

std::string Trimmed(std::string s) {
    auto space = [](unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (!s.empty() && space(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && space(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

std::string OsReleaseName() {
    auto text = ReadTextFile("/etc/os-release");
    if (!text) return {};
    std::size_t pos = 0;
    while (pos < text->size()) {
        std::size_t end = text->find('\n', pos);
        if (end == std::string::npos) end = text->size();
        std::string_view line(text->data() + pos, end - pos);
        // 12 is the length of "PRETTY_NAME=". Quotes are removed only as a matching pair, so both
        // "Some OS" in quotes and a bare word work, and a last line without a newline is read too.
        if (line.substr(0, 12) == "PRETTY_NAME=") {
            std::string value(line.substr(12));
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
        pos = end + 1;
    }
    return {};
}

}  // namespace

// The lock is held through reading and writing the file, so two threads in this process cannot
// make two different ids.
std::string DeviceInfo::DeviceUniqueIdentifier() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    const std::filesystem::path folder = DataFolder::Path();
    // The cached id counts only for the folder it came from; after DataFolder::SetPath the file in
    // the new folder is consulted.
    if (!s.deviceId.empty() && s.idFolder == folder) return s.deviceId;
    const std::filesystem::path file = folder / kDeviceIdFile;
    std::string id;
    if (auto text = ReadTextFile(file)) id = Trimmed(*text);
    if (!IsDeviceId(id)) {
        // A missing file is normal on a first run, so only an existing one without a valid id is
        // worth a warning.
        if (FileExists(file))
            Log::Warning("The device id file '" + file.string() +
                         "' was unreadable; a new id was made");
        id = NewDeviceId();
        // A failure is logged by the writer; the id still holds for this run.
        WriteTextFileAtomic(file, id + "\n");
    }
    s.deviceId = id;
    s.idFolder = folder;
    return id;
}

std::string DeviceInfo::DeviceModel() {
    utsname u{};
    if (uname(&u) != 0) return "Desktop";
    return std::string("Desktop ") + u.machine;
}

std::string DeviceInfo::OperatingSystem() {
    utsname u{};
    if (uname(&u) != 0) return "Unknown";
    std::string os = std::string(u.sysname) + " " + u.release;
    std::string distro = OsReleaseName();
    if (!distro.empty()) os += " (" + distro + ")";
    return os;
}

std::string DeviceInfo::AppVersion() { return TORUS_VERSION; }

std::string DeviceInfo::PackageIdentifier() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.packageId.value_or(kDefaultPackageIdentifier);
}

void DeviceInfo::SetPackageIdentifier(std::string id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.packageId = std::move(id);
}

void DeviceInfo::AdvertisingIdentifier(std::function<void(std::string)> callback) {
    if (!callback) return;
    std::string id;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        id = s.advertisingId.value_or(kZeroAdvertisingIdentifier);
    }
    MainThread::Post([callback = std::move(callback), id = std::move(id)] { callback(id); });
}

void DeviceInfo::SetAdvertisingIdentifier(std::string id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.advertisingId = std::move(id);
}

// Forgets the overrides and the cache but leaves the file, so the next request reads the same
// device id again if it was stored.
void DeviceInfo::Reset() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.packageId.reset();
    s.advertisingId.reset();
    s.deviceId.clear();
    s.idFolder.clear();
}

}  // namespace eng
