/*
 * Turns a parsed tracking post into plain structs, or into a reason naming the first field that
 * does not fit. The envelope is read before the events, and a failure anywhere discards the whole
 * batch, so callers never see part of a post.
 */
#include "app/service/TrackingBatch.h"

#include <utility>

namespace service {
namespace {

// Nothing is converted: a number such as 5 is refused where "5" passes. On failure out is left as
// it was.
bool ReadText(const eng::Json& object, const char* field, std::string& out) {
    const auto it = object.find(field);
    if (it == object.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::optional<TrackingBatch> TrackingBatch::FromJson(const eng::Json& body, std::string* error) {
    auto fail = [&](std::string reason) -> std::optional<TrackingBatch> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    if (!body.is_object()) return fail("the body must be a JSON object");
    TrackingBatch batch;
    // The pointers lead into batch, so it must stay in place until the loop has filled them.
    const std::pair<const char*, std::string*> envelope[] = {{"idfa", &batch.idfa},
                                                             {"bundle_id", &batch.bundle_id},
                                                             {"session_id", &batch.session_id},
                                                             {"os", &batch.os},
                                                             {"build", &batch.build}};
    for (const auto& [field, target] : envelope) {
        if (!ReadText(body, field, *target)) {
            return fail("\"" + std::string(field) + "\" must be a text");
        }
    }
    const auto metrics = body.find("metrics");
    // An empty list is accepted and gives a batch without events.
    if (metrics == body.end() || !metrics->is_array()) return fail("\"metrics\" must be a list");
    for (std::size_t i = 0; i < metrics->size(); ++i) {
        const eng::Json& item = (*metrics)[i];
        const std::string where = "metrics[" + std::to_string(i) + "]";
        if (!item.is_object()) return fail(where + " must be an object");
        TrackingEvent event;
        const std::pair<const char*, std::string*> fields[] = {
            {"evt", &event.evt}, {"value", &event.value}, {"ts", &event.ts}};
        for (const auto& [field, target] : fields) {
            if (!ReadText(item, field, *target)) {
                // A third event without a time reads: metrics[2]."ts" must be a text.
                return fail(where + ".\"" + std::string(field) + "\" must be a text");
            }
        }
        batch.metrics.push_back(std::move(event));
    }
    return batch;
}

}  // namespace service
