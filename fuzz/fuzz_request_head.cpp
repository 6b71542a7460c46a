// A request head as the service's front door reads it off the wire: scanned whole, and again
// in two reads split inside it (resuming where the first scan left off). Both must read the
// same request, and a complete head lies within the bytes and the cap.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/service/IntakeLimits.h"
#include "app/service/RequestHead.h"
#include "fuzz_support.h"

namespace {

using service::RequestHead;

// Where the bytes are split: fixed by the input, anywhere in it.
std::size_t SplitPoint(std::string_view bytes) {
    std::uint32_t hash = 2166136261u;
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return bytes.empty() ? 0 : hash % (bytes.size() + 1);
}

void Same(const RequestHead& whole, const RequestHead& resumed) {
    if (whole.state != resumed.state || whole.size != resumed.size ||
        whole.problem != resumed.problem || whole.method != resumed.method ||
        whole.target != resumed.target || whole.contentLength != resumed.contentLength ||
        whole.chunked != resumed.chunked || whole.expectsContinue != resumed.expectsContinue) {
        fuzz::Broken("a head read in two parts differs from the head read whole");
    }
}

void Check(std::string_view bytes, std::size_t maxBytes) {
    const RequestHead whole = RequestHead::Scan(bytes, 0, maxBytes);
    if (whole.state == RequestHead::State::Complete) {
        if (whole.size > bytes.size() || whole.size > maxBytes || whole.size < 2 ||
            bytes.substr(whole.size - 2, 2) != "\r\n") {
            fuzz::Broken("a complete head does not end at its blank line within the cap");
        }
    }
    if (whole.state == RequestHead::State::Malformed && whole.problem.empty())
        fuzz::Broken("a malformed head gives no reason");
    if (whole.resumeAt > bytes.size()) fuzz::Broken("resumeAt lies past the bytes");

    const RequestHead first = RequestHead::Scan(bytes.substr(0, SplitPoint(bytes)), 0, maxBytes);
    if (first.state != RequestHead::State::Incomplete) return;  // the front door stops there
    Same(whole, RequestHead::Scan(bytes, first.resumeAt, maxBytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::Bytes(data, size);
    Check(bytes, service::IntakeLimits{}.maxHeadBytes);
    Check(bytes, 64);  // a small cap, so heads run over it too
    return 0;
}
