// A tracking post's body as the service reads it: JSON first, then the batch's shape. An
// accepted batch holds texts only, none with a NUL.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/service/TrackingBatch.h"
#include "engine/platform/json.h"
#include "fuzz_support.h"

namespace {

void CheckText(const std::string& text) {
    if (text.find('\0') != std::string::npos) fuzz::Broken("an accepted batch holds a NUL");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto body = eng::ParseJson(fuzz::Bytes(data, size));
    if (!body) return 0;
    std::string problem;
    const auto batch = service::TrackingBatch::FromJson(*body, &problem);
    if (!batch) {
        if (problem.empty()) fuzz::Broken("a refused batch gives no reason");
        return 0;
    }
    for (const std::string* text :
         {&batch->idfa, &batch->bundle_id, &batch->session_id, &batch->os, &batch->build}) {
        CheckText(*text);
    }
    for (const auto& event : batch->metrics) {
        CheckText(event.evt);
        CheckText(event.value);
        CheckText(event.ts);
    }
    return 0;
}
