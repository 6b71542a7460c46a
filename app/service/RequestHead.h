#pragma once
// The head of a request (its request line and header fields) as the service reads it off the
// wire, before any handler sees it: where it ends, whether it may be passed on, and how much
// body follows. A line of the head ends at LF, with or without the CR before it; a CR anywhere
// else in a line (a "bare CR") or a NUL byte makes the head malformed, since peers that split
// lines differently would read different requests from the same bytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace service {

struct RequestHead {
    enum class State {
        Incomplete,  // no blank line yet
        Complete,    // `size` bytes up to and including the blank line
        Malformed,   // `problem` says why
        TooLarge,    // no blank line within the cap
    };

    State state = State::Incomplete;
    std::size_t size = 0;
    // Where scanning of the same bytes with more appended may resume: the start of the first
    // line not yet complete. Lines before it have been checked.
    std::size_t resumeAt = 0;
    std::string problem;
    // From a complete or malformed head, when readable; for the log only.
    std::string method;
    std::string target;
    // The first "Content-Length", when it is a plain number.
    std::optional<std::size_t> contentLength;
    bool chunked = false;          // a "Transfer-Encoding" is present: the length is unknown
    bool expectsContinue = false;  // "Expect: 100-continue": the client waits for a go-ahead

    // Scans `bytes` from `resumeAt` (a value an earlier scan of the same, shorter, bytes
    // returned; 0 at first). A head longer than `maxBytes` is TooLarge.
    static RequestHead Scan(std::string_view bytes, std::size_t resumeAt, std::size_t maxBytes);
};

}  // namespace service
