/*
 * Builds the service's settings from defaults, a JSON document and the environment, and stops with
 * a reason at the first problem. Load parses the file, gives the document to FromJson, lets the
 * environment's key replace the file's, and checks the key that results with KeyProblem. FromJson
 * checks the members it knows and hands the entries one by one to EntryProblem. The helpers return
 * a problem as text, and an empty text means there is none.
 */
#include "app/service/ServiceConfig.h"

#include <algorithm>
#include <cstdlib>

#include "engine/platform/data_folder.h"
#include "engine/platform/digest.h"
#include "engine/platform/text_format.h"

namespace service {
namespace {

// Upper-case digits are refused, so an id has one spelling only.
bool IsEntryId(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The values of one entry or cohort: a "params" object, or a "param_name" text (empty for a
// baseline cohort) with any "param_value".
std::string ValuesProblem(const eng::Json& holder) {
    // "params" settles the matter when present: a "param_name" beside it is not looked at.
    if (const auto it = holder.find("params"); it != holder.end()) {
        return it->is_object() ? std::string() : "\"params\" must be an object";
    }
    if (const auto it = holder.find("param_name"); it != holder.end()) {
        return it->is_string() ? std::string() : "\"param_name\" must be a text";
    }
    return "needs \"params\" or \"param_name\"";
}

// Returns what is wrong with the entry, or an empty text. It also writes to the entry, adding an
// "id" where there is none, which is why it takes a reference that is not const. The three
// required texts are checked first because the code below reads them without asking for their type
// again.
std::string EntryProblem(eng::Json& entry) {
    if (!entry.is_object()) return "must be an object";
    for (const char* field : {"type", "name", "app_id"}) {
        const auto it = entry.find(field);
        if (it == entry.end() || !it->is_string() || it->get<std::string>().empty()) {
            return "\"" + std::string(field) + "\" must be a non-empty text";
        }
    }
    const std::string type = entry["type"].get<std::string>();
    if (type != "CONFIG" && type != "ABTEST") return "\"type\" must be \"CONFIG\" or \"ABTEST\"";
    if (const auto it = entry.find("id"); it != entry.end()) {
        if (!it->is_string() || !IsEntryId(it->get<std::string>())) {
            return "\"id\" must be 32 lower-case hexadecimal digits";
        }
    } else {
        // The id depends on the app and the name alone, so it stays the same from one start to the
        // next: app "com.example.game" with name "speed" gives the MD5 of
        // "com.example.game/speed". Renaming the entry changes it.
        entry["id"] = eng::Md5Hex(entry["app_id"].get<std::string>() + "/" +
                                  entry["name"].get<std::string>());
    }
    for (const char* field : {"startTs", "endTs"}) {
        const auto it = entry.find(field);
        if (it == entry.end()) continue;
        if (!it->is_string() || !eng::ParseIso8601Utc(it->get<std::string>())) {
            return "\"" + std::string(field) + "\" must be an ISO 8601 date-time";
        }
    }
    // A CONFIG carries its values itself, so its check ends here; an ABTEST carries them in its
    // cohorts and needs at least one.
    if (type == "CONFIG") return ValuesProblem(entry);
    const auto cohorts = entry.find("cohorts");
    if (cohorts == entry.end() || !cohorts->is_array() || cohorts->empty()) {
        return "\"cohorts\" must be a non-empty list";
    }
    for (std::size_t i = 0; i < cohorts->size(); ++i) {
        const eng::Json& cohort = (*cohorts)[i];
        const std::string problem =
            cohort.is_object() ? ValuesProblem(cohort) : std::string("must be an object");
        // Cohorts count from 0. With the label FromJson puts in front, a message reads: entries[2]
        // ("speed"): cohort 1 needs "params" or "param_name".
        if (!problem.empty()) return "cohort " + std::to_string(i) + " " + problem;
    }
    return {};
}

}  // namespace

std::optional<ServiceConfig> ServiceConfig::FromJson(const eng::Json& document,
                                                     std::string* error) {
    auto fail = [&](std::string reason) -> std::optional<ServiceConfig> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    if (!document.is_object()) return fail("the configuration must be a JSON object");
    ServiceConfig out;
    if (const auto it = document.find("serviceKey"); it != document.end()) {
        if (!it->is_string()) return fail("\"serviceKey\" must be a text");
        out.key = it->get<std::string>();
    }
    if (const auto it = document.find("maxBodyBytes"); it != document.end()) {
        // The unsigned test refuses negative numbers and fractions before the value is read as a
        // size.
        if (!it->is_number_unsigned() || it->get<std::size_t>() == 0) {
            return fail("\"maxBodyBytes\" must be a positive whole number");
        }
        out.maxBodyBytes = it->get<std::size_t>();
    }
    if (const auto it = document.find("replayWindowSeconds"); it != document.end()) {
        // Compared as unsigned before it is read as signed below: a number beyond the signed range
        // would otherwise turn negative and slip under the limit of 604800. Zero passes, and
        // switches the replay check off.
        if (!it->is_number_unsigned() || it->get<std::uint64_t>() > kMaxReplayWindowSeconds) {
            return fail("\"replayWindowSeconds\" must be a whole number of seconds from 0 to " +
                        std::to_string(kMaxReplayWindowSeconds));
        }
        out.replayWindowSeconds = it->get<std::int64_t>();
    }
    if (const auto it = document.find("publicUrl"); it != document.end()) {
        if (!it->is_string()) return fail("\"publicUrl\" must be a text");
        out.publicUrl = it->get<std::string>();
        while (!out.publicUrl.empty() && out.publicUrl.back() == '/') out.publicUrl.pop_back();
    }
    if (const auto it = document.find("geo"); it != document.end()) {
        std::string problem;
        auto geo = GeoTable::FromJson(*it, &problem);
        if (!geo) return fail(problem);
        out.geo = std::move(*geo);
    }
    if (const auto it = document.find("entries"); it != document.end()) {
        if (!it->is_array()) return fail("\"entries\" must be a list");
        // Copied before checking, because the check may add ids and the caller's document is
        // const.
        out.entries = *it;
        for (std::size_t i = 0; i < out.entries.size(); ++i) {
            eng::Json& entry = out.entries[i];
            const std::string problem = EntryProblem(entry);
            if (problem.empty()) continue;
            std::string label = "entries[" + std::to_string(i) + "]";
            // The entry may have failed for not being an object or for its name not being a text,
            // so both are tested before the name goes into the message.
            if (entry.is_object() && entry.contains("name") && entry["name"].is_string()) {
                label += " (\"" + entry["name"].get<std::string>() + "\")";
            }
            return fail(label + ": " + problem);
        }
    }
    return out;
}

std::optional<ServiceConfig> ServiceConfig::Load(const std::optional<std::filesystem::path>& file,
                                                 std::string* error) {
    auto fail = [&](std::string reason) -> std::optional<ServiceConfig> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    // Begins with the defaults, so the service can run without a file when the environment
    // supplies the key.
    std::optional<ServiceConfig> config = ServiceConfig{};
    if (file) {
        const auto text = eng::ReadTextFile(*file);
        if (!text) return fail("cannot read the configuration " + file->string());
        std::string parseError;
        const auto document = eng::ParseJson(*text, &parseError);
        if (!document) {
            return fail("the configuration " + file->string() + " is not valid JSON " +
                        eng::JsonErrorPosition(parseError));
        }
        std::string problem;
        config = FromJson(*document, &problem);
        if (!config) return fail(file->string() + ": " + problem);
    }
    // A variable that is set but empty also replaces the file's key, and the check below then
    // reports that there is none.
    if (const char* key = std::getenv(kKeyVariable)) config->key = key;
    if (const std::string problem = KeyProblem(config->key); !problem.empty()) return fail(problem);
    return config;
}

// The length is counted in bytes, so a character outside ASCII takes up more than one of the 16.
// The messages give the expected length and where to set the key, but not the key.
std::string ServiceConfig::KeyProblem(const std::string& key) {
    const std::string where =
        std::string(" (set ") + kKeyVariable + " or \"serviceKey\" in the --config file)";
    if (key.empty()) return "no service key" + where;
    if (key.size() != kKeyLength) {
        return "the service key must be " + std::to_string(kKeyLength) + " characters long" + where;
    }
    return {};
}

}  // namespace service
