/*
 * Reads a request's head out of the bytes received so far: where it ends, and the request line and
 * few fields the service acts on. Scan checks one line at a time and stops at the line that ends
 * the head or makes it malformed. A complete head within the cap has its fields read; a malformed
 * or oversized one gives only its method and target. Nothing is kept between calls, so the caller
 * passes resumeAt back with the same bytes, grown at the end.
 */
#include "app/service/RequestHead.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace service {
namespace {

// The sizes must match first, since std::equal reads as many characters of b as a has. tolower is
// undefined for negative values, hence the casts.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A line without its LF and the CR before it.
std::string_view Content(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

void ReadRequestLine(std::string_view bytes, RequestHead& head) {
    const std::string_view line = Content(bytes.substr(0, bytes.find('\n')));
    const std::size_t first = line.find(' ');
    head.method = std::string(line.substr(0, first));
    // A line without a space is all method and leaves the target empty.
    if (first == std::string_view::npos) return;
    const std::string_view rest = line.substr(first + 1);
    head.target = std::string(rest.substr(0, rest.find(' ')));
}

void ReadFields(std::string_view head, RequestHead& out) {
    std::size_t start = head.find('\n') + 1;  // after the request line
    bool sawLength = false;
    while (start < head.size()) {
        // Scan passes a head that ends with LF, so a line end is found each time.
        const std::size_t end = head.find('\n', start);
        const std::string_view line = Content(head.substr(start, end - start));
        start = end + 1;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trimmed(line.substr(colon + 1));
        if (SameName(name, "Content-Length") && !sawLength) {
            sawLength = true;
            std::size_t length = 0;
            const auto [at, ec] =
                std::from_chars(value.data(), value.data() + value.size(), length);
            // At most 18 digits fit a 64-bit length without overflow. "12x" stops short of the end
            // and "-5" does not parse as unsigned; both leave contentLength empty.
            if (!value.empty() && value.size() <= 18 && ec == std::errc() &&
                at == value.data() + value.size()) {
                out.contentLength = length;
            }
        } else if (SameName(name, "Transfer-Encoding")) {
            out.chunked = true;
        } else if (SameName(name, "Expect") && SameName(value, "100-continue")) {
            out.expectsContinue = true;
        }
    }
}

}  // namespace

RequestHead RequestHead::Scan(std::string_view bytes, std::size_t resumeAt, std::size_t maxBytes) {
    RequestHead head;
    std::size_t start = std::min(resumeAt, bytes.size());
    while (true) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) break;
        const std::string_view line = bytes.substr(start, end - start);
        if (line.find('\0') != std::string_view::npos) {
            head.state = State::Malformed;
            head.problem = "the request header holds a NUL byte";
        } else if (Content(line).find('\r') != std::string_view::npos) {
            head.state = State::Malformed;
            head.problem = "the request header holds a bare CR";
        }
        if (head.state == State::Malformed) {
            ReadRequestLine(bytes, head);
            return head;
        }
        start = end + 1;
        if (line == "\r") {
            head.size = start;
            break;
        }
    }
    // An unfinished line is scanned again from its start: after "GET / HTTP/1.1\r\nHo" this is 16,
    // the offset of "Ho".
    head.resumeAt = start;
    // Body bytes that came along with a finished head do not count towards the cap; without an end
    // in sight, all bytes do.
    if (head.size > maxBytes || (head.size == 0 && bytes.size() > maxBytes)) {
        head.state = State::TooLarge;
        ReadRequestLine(bytes, head);
        return head;
    }
    if (head.size == 0) return head;
    head.state = State::Complete;
    ReadRequestLine(bytes, head);
    ReadFields(bytes.substr(0, head.size), head);
    return head;
}

}  // namespace service
