#pragma once
// What the game and the SDK ask about the device. The desktop build answers as the Android
// build the game was designed for (PlatformName), with desktop facts where there are any.
#include <functional>
#include <string>

namespace eng {

struct DeviceInfo {
    // 32 lower-case hex digits, generated at random once and kept in the data folder's file
    // "device-id", so it is the same on every run with that folder.
    static std::string DeviceUniqueIdentifier();
    static std::string DeviceModel();  // "Desktop x86_64"
    static std::string
    OperatingSystem();                // "Linux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))"
    static std::string AppVersion();  // the build's version, e.g. "0.1.0"
    static std::string PackageIdentifier();  // "com.torusrun.game" unless overridden
    static void SetPackageIdentifier(std::string id);
    // The answer is posted to the main thread (it runs at the next MainThread::Drain). The
    // desktop has no advertising id: the all-zero id, unless a test set one.
    static void AdvertisingIdentifier(std::function<void(std::string)> callback);
    static void SetAdvertisingIdentifier(std::string id);
    static bool IsEditor() { return false; }
    static std::string PlatformName() { return "Android"; }
    // Forgets the overrides and the cached device id (tests, process reset).
    static void Reset();

    static constexpr const char* kDefaultPackageIdentifier = "com.torusrun.game";
    static constexpr const char* kZeroAdvertisingIdentifier =
        "00000000-0000-0000-0000-000000000000";
    static constexpr const char* kDeviceIdFile = "device-id";
};

}  // namespace eng
