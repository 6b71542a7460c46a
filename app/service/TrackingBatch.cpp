/*
 * Turns a parsed JSON body into a batch of tracking events, or into the reason why it cannot. The
 * envelope is read first, then the events in their order, and the first problem ends the reading,
 * so a caller gets a complete batch or none. Fields it does not know are passed over.
 */
#include "app/service/TrackingBatch.h"

#include <utility>

namespace service {
namespace {

// Empty when the field is a usable text, else what is wrong with it. A NUL (\u0000 in JSON) is
// part of no event, and a PostgreSQL text cannot hold one: every store refuses it alike.
std::string ReadText(const eng::Json& object, const char* field, std::string& out) {
    // A missing field, a null and a number get the same answer; an empty text is accepted.
    const auto it = object.find(field);
    if (it == object.end() || !it->is_string()) return "must be a text";
    out = it->get<std::string>();
    if (out.find('\0') != std::string::npos) return "must not hold a NUL character";
    return {};
}

}  // namespace

std::optional<TrackingBatch> TrackingBatch::FromJson(const eng::Json& body, std::string* error) {
    auto fail = [&](std::string reason) -> std::optional<TrackingBatch> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    if (!body.is_object()) return fail("the body must be a JSON object");
    TrackingBatch batch;
    // Pairs each JSON name with the member it fills, so one loop checks them all; the order here
    // decides which problem is reported first.
    const std::pair<const char*, std::string*> envelope[] = {{"idfa", &batch.idfa},
                                                             {"bundle_id", &batch.bundle_id},
                                                             {"session_id", &batch.session_id},
                                                             {"os", &batch.os},
                                                             {"build", &batch.build}};
    for (const auto& [field, target] : envelope) {
        if (const std::string problem = ReadText(body, field, *target); !problem.empty()) {
            return fail("\"" + std::string(field) + "\" " + problem);
        }
    }
    const auto metrics = body.find("metrics");
    if (metrics == body.end() || !metrics->is_array()) return fail("\"metrics\" must be a list");
    // An empty list is accepted and gives a batch without events.
    for (std::size_t i = 0; i < metrics->size(); ++i) {
        const eng::Json& item = (*metrics)[i];
        // Counts from 0: a third event without its time is reported as metrics[2]."ts" must be a
        // text.
        const std::string where = "metrics[" + std::to_string(i) + "]";
        if (!item.is_object()) return fail(where + " must be an object");
        TrackingEvent event;
        const std::pair<const char*, std::string*> fields[] = {
            {"evt", &event.evt}, {"value", &event.value}, {"ts", &event.ts}};
        for (const auto& [field, target] : fields) {
            if (const std::string problem = ReadText(item, field, *target); !problem.empty()) {
                return fail(where + ".\"" + std::string(field) + "\" " + problem);
            }
        }
        batch.metrics.push_back(std::move(event));
    }
    return batch;
}

}  // namespace service
