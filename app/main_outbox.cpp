// torusrun-outbox --data DIR [--vendor NAME]: prints what the vendor stand-ins recorded in the
// outboxes of a data folder, one JSON object a line, oldest first, vendor by vendor. Only
// reads: a game running on the same folder meanwhile is not disturbed.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/json.h"
#include "sdk/vendors/VendorOutbox.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: torusrun-outbox --data DIR [--vendor NAME]\n"
    "  --data DIR     the game's data folder (its outboxes are in DIR/outbox)\n"
    "  --vendor NAME  only this vendor's outbox (default: every vendor's)\n"
    "Each line is one recorded row: {\"vendor\", \"seq\", \"at\", \"kind\", \"payload\"}.\n";

int Refuse(const std::string& why) {
    std::cerr << "torusrun-outbox: " << why << "\n";
    return 2;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path data;
    std::string vendor;
    bool vendorGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if ((arg == "--data" || arg == "--vendor") && (i + 1 >= argc || !*argv[i + 1])) {
            std::cerr << "torusrun-outbox: " << arg << " needs a value\n" << kUsage;
            return 2;
        }
        if (arg == "--data") {
            data = argv[++i];
        } else if (arg == "--vendor") {
            vendor = argv[++i];
            vendorGiven = true;
        } else {
            std::cerr << "torusrun-outbox: unknown argument \"" << arg << "\"\n" << kUsage;
            return 2;
        }
    }
    if (data.empty()) {
        std::cerr << "torusrun-outbox: --data DIR is needed\n" << kUsage;
        return 2;
    }
    std::error_code ec;
    if (!fs::is_directory(data, ec)) return Refuse("no data folder " + data.string());
    const fs::path outbox = data / "outbox";
    if (!fs::is_directory(outbox, ec)) {
        return Refuse("nothing was recorded in " + data.string() + " (it has no outbox folder)");
    }

    const std::vector<std::string> present = Vendors::VendorOutbox::List(outbox);
    std::vector<std::string> vendors = present;
    if (vendorGiven) {
        bool known = false;
        for (const auto& name : present) known = known || name == vendor;
        if (!known) {
            return Refuse("no outbox for the vendor \"" + vendor + "\" in " + outbox.string() +
                          " (present: " + Joined(present) + ")");
        }
        vendors = {vendor};
    }

    int status = 0;
    for (const std::string& name : vendors) {
        try {
            for (eng::Json row : Vendors::VendorOutbox::Read(outbox, name)) {
                eng::Json line = {{"vendor", name}};
                line.update(row);
                std::cout << eng::DumpJson(line) << "\n";
            }
        } catch (const std::runtime_error& e) {
            // One damaged outbox does not hide the others.
            std::cerr << "torusrun-outbox: " << e.what() << "\n";
            status = 1;
        }
    }
    std::cout.flush();
    return std::cout ? status : 1;
}
