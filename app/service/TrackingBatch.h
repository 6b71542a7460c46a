#pragma once
// One tracking post: the envelope of the session and its events, every value a text:
//   {"idfa", "bundle_id", "session_id", "os", "build", "metrics": [{"evt", "value", "ts"}]}
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/json.h"

namespace service {

struct TrackingEvent {
    std::string evt;
    std::string value;
    std::string ts;
};

struct TrackingBatch {
    std::string idfa;
    std::string bundle_id;
    std::string session_id;
    std::string os;
    std::string build;
    std::vector<TrackingEvent> metrics;

    // nullopt with a one-line reason naming the field when the body has another shape.
    static std::optional<TrackingBatch> FromJson(const eng::Json& body, std::string* error);
};

}  // namespace service
