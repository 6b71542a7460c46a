#pragma once
// What the desktop vendor stand-ins would have sent to their services, kept on disk so a run can
// be inspected afterwards (torusrun-outbox, the scenario report, tests). Each vendor has one
// SQLite file "<vendor>.db" in the outbox folder, in write-ahead-log mode, with one table of
// rows (seq, at, kind, payload). Recording is off until a folder is set.
//
// Vendor names are fixed identifiers of this program ("analytics-a", "analytics-b",
// "attribution", "consent"), never taken from outside input; anything but lower-case letters,
// digits and '-' is refused so that a name can never reach outside the folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/json.h"

namespace Vendors {

class VendorOutbox {
public:
    // The folder the outboxes live in ("<data folder>/outbox"). Set once by the app or a test;
    // an empty path turns recording off. Changing it closes the files opened so far.
    static void SetFolder(std::filesystem::path folder);
    static std::filesystem::path Folder();  // empty when recording is off

    // Appends one row, stamped with eng::WallClock in UTC, and commits it at once. Nothing is
    // written while no folder is set. A file SQLite reports as damaged is moved aside
    // ("<vendor>.db.corrupt-<stamp>") and a fresh outbox started; a file that merely cannot be
    // opened is left alone, the failure logged once, and nothing is recorded for that vendor
    // until the folder is set again.
    static void Record(std::string_view vendor, std::string_view kind, const eng::Json& payload);

    // Every row of one vendor's outbox, oldest first, as {"seq","at","kind","payload"}; payload
    // is the stored JSON (a stored text that is not JSON comes back as a string). Only reads:
    // no file is created or changed. A missing outbox gives no rows; an outbox that cannot be
    // read throws std::runtime_error naming the file and the reason.
    static std::vector<eng::Json> Read(const std::filesystem::path& folder,
                                       std::string_view vendor);
    // The vendor names with an outbox file in folder, sorted; none for a missing folder.
    static std::vector<std::string> List(const std::filesystem::path& folder);

    // {"<vendor>": rows recorded by this process, ...}, by name.
    static eng::Json Summary();
    // Folder unset, counts cleared, files closed.
    static void Reset();

    static bool IsValidVendorName(std::string_view vendor);
};

}  // namespace Vendors
