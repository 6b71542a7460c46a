/*
 * Runs HTTP requests for the game on a background thread and hands each answer back through the
 * main thread's work queue. Get and Post copy the client's settings into a Request, which Enqueue
 * puts on a queue; the first request also starts the client's single worker, and Run takes
 * requests in order. Perform drives one request through its redirects, calling Once for each
 * address, and turns the final result into an HttpResponse. A process-wide book counts requests
 * from Enqueue until their answer is posted, so a caller can wait for that moment. Destroying a
 * client cancels its work, joins the worker and silences answers already posted.
 */
#include "engine/platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/main_thread.h"

namespace eng {
namespace {

// The once flag is needed because each client calls this under its own mutex, so those mutexes do
// not keep two clients apart. It must run before the first curl_multi_init.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// ASCII header names and media types compare without regard to case. The casts matter: tolower on
// a negative char is undefined behaviour.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Accepts printable ASCII without the space and the colon, since a colon would end the name early.
// An empty name is refused, so "X-Id" passes while "X Id" and "X:Id" do not.
bool ValidName(std::string_view name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u > 32 && u < 127 && c != ':';
    });
}

bool ValidValue(std::string_view value) {
    // The explicit length 3 keeps the zero byte in the search set; without it the view would stop
    // at "\r\n". A line break in a value would start another header line, and a zero byte would
    // cut the line short once it is passed on as a C string.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Replaces the value of a header already present under any casing, keeping the stored spelling of
// the name, and otherwise appends. Putting "x-id" over "X-Id" therefore leaves one entry named
// "X-Id" with the new value.
void Put(HttpClient::Headers& headers, std::string_view name, std::string_view value) {
    for (auto& h : headers) {
        if (SameName(h.first, name)) {
            h.second = std::string(value);
            return;
        }
    }
    headers.emplace_back(std::string(name), std::string(value));
}

// Keeps an error text on one log line: line breaks become spaces, and the trailing ones are then
// dropped.
std::string OneLine(std::string s) {
    for (char& c : s) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A header value from the server as it may be shown: printable ASCII, bounded.
std::string Printable(const char* text) {
    std::string out;
    for (const char* c = text; c && *c && out.size() < 128; ++c) {
        const auto u = static_cast<unsigned char>(*c);
        out += (u >= 0x20 && u < 0x7f) ? *c : '?';
    }
    return out;
}

// "scheme://host:port" of an absolute address, the port spelled out; empty when it has none.
std::string Origin(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return {};
    std::string out;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            out = Lower(scheme) + "://" + Lower(host) + ":" + port;
        }
        // curl allocates these strings and the caller frees them. Parts that were not fetched are
        // still null, which curl_free accepts.
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    return out;
}

// Statuses outside this list, such as 304, end the request as ordinary answers outside the 2xx
// range.
bool IsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The exchanges of all clients between their request and the posting of their answer, each
// by its time-out: what WaitWhileInFlight waits for, and for how long at most.
class InFlightBook {
public:
    void Add(std::chrono::milliseconds timeout) {
        std::lock_guard lock(mutex_);
        // A multiset, because several requests usually share one time-out and each needs its own
        // entry.
        timeouts_.insert(timeout);
    }
    void Done(std::chrono::milliseconds timeout) {
        {
            std::lock_guard lock(mutex_);
            // Erasing by iterator removes a single entry; erasing by value would drop every
            // request with the same time-out. Which of the equal entries goes does not matter.
            if (auto it = timeouts_.find(timeout); it != timeouts_.end()) timeouts_.erase(it);
        }
        changed_.notify_all();
    }
    int Count() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(timeouts_.size());
    }
    bool WaitUntilEmpty(std::chrono::milliseconds grace) {
        std::unique_lock lock(mutex_);
        if (timeouts_.empty()) return true;
        // The set is ordered, so its last element is the longest time-out. With entries of 10 s
        // and 30 s and a grace of 500 ms the wait lasts at most 30.5 s; false means entries were
        // still left then.
        const auto longest = *timeouts_.rbegin();
        return changed_.wait_for(lock, longest + grace, [this] { return timeouts_.empty(); });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::multiset<std::chrono::milliseconds> timeouts_;
};

// One book shared by every client, built on first use.
InFlightBook& Book() {
    static InFlightBook book;
    return book;
}

// Everything the worker needs for one exchange, copied when the request is made. Changing the
// client's settings later leaves queued requests as they were, and the worker never has to read
// those settings.
struct Request {
    std::string url;
    bool post = false;
    std::string body;
    HttpClient::Headers headers;
    std::chrono::milliseconds timeout{HttpClient::kDefaultTimeout};
    std::chrono::milliseconds connectTimeout{HttpClient::kDefaultConnectTimeout};
    std::size_t maxBody = HttpClient::kDefaultMaxBodyBytes;
    bool followRedirects = false;
    HttpClient::Callback callback;
    // The answer's place among the main thread's work: taken when the request is made.
    MainThread::Place place = 0;
};

// State that curl's callbacks reach through a raw pointer during a transfer. The stopping pointer
// must be set before the transfer starts, as OnProgress follows it without a check.
struct Transfer {
    std::string body;
    std::size_t maxBody = 0;
    bool overCap = false;
    const std::atomic<bool>* stopping = nullptr;
};

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Checked before appending, so the body never grows past the cap, while reaching it exactly is
    // allowed. With a cap of 10 and 8 bytes held, a chunk of 2 is kept and a chunk of 3 aborts.
    // The flag lets Perform tell this from other write errors.
    if (t->body.size() + n > t->maxBody) {
        t->overCap = true;
        return 0;  // makes curl abort with CURLE_WRITE_ERROR
    }
    t->body.append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->stopping->load() ? 1 : 0;  // non-zero cancels the transfer
}

}  // namespace

// The mutex guards the queue and the worker's start. The multi handle is created before the worker
// starts and destroyed after it is joined, so in between the worker can drive it without the lock.
struct HttpClient::Impl {
    // Configuration, touched by the owning (main) thread only.
    Headers defaults;
    std::chrono::milliseconds timeout = kDefaultTimeout;
    std::chrono::milliseconds connectTimeout = kDefaultConnectTimeout;
    std::size_t maxBody = kDefaultMaxBodyBytes;
    bool followRedirects = false;

    // Shared with the worker.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Request> queue;
    std::atomic<bool> stopping{false};
    std::thread worker;
    CURLM* multi = nullptr;
    // Checked by every posted completion: false once the client is gone.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

    void Enqueue(Request request) {
        // The place is reserved on the calling thread, so it reflects when the request was made
        // and not when its transfer ended.
        request.place = MainThread::Reserve();
        // Entered before the worker can see the request; otherwise its Done could come first, find
        // nothing to remove and leave this entry behind for good.
        Book().Add(request.timeout);
        std::lock_guard lock(mutex);
        // The worker starts with the first request, so an unused client costs no thread. If the
        // multi handle cannot be made, no thread is started and the next request tries again.
        if (!worker.joinable()) {
            GlobalInit();
            multi = curl_multi_init();
            if (!multi) {
                if (request.callback) {
                    HttpResponse failed;
                    failed.error = "HTTP: could not start the transfer engine";
                    MainThread::Post(
                        request.place,
                        [alive = alive, callback = std::move(request.callback), failed] {
                            // The lambda holds its own share of the flag, so it can be run after
                            // the client has been destroyed and then does nothing.
                            if (alive->load()) callback(failed);
                        });
                }
                // After the post, as in Run: once the book is empty, the failure is already
                // waiting for the main thread.
                Book().Done(request.timeout);
                return;
            }
            worker = std::thread([this] { Run(); });
        }
        queue.push_back(std::move(request));
        wake.notify_one();
    }

    // Ends the worker and waits for it. Requests still queued are dropped without calling their
    // callbacks, but each is taken out of the book so that no waiter hangs on it.
    void Stop() {
        {
            std::lock_guard lock(mutex);
            // Set under the lock although it is atomic: otherwise the worker could test its wait
            // condition, miss the change and then sleep through the notification.
            stopping = true;
            for (const Request& dropped : queue) Book().Done(dropped.timeout);
            queue.clear();
        }
        wake.notify_all();
        // The condition variable does not reach a worker that is inside curl_multi_poll; this call
        // makes that poll return at once.
        if (multi) curl_multi_wakeup(multi);
        // Joining comes before the cleanup because the worker uses the multi handle until it ends,
        // and it releases its easy handle on the way out.
        if (worker.joinable()) worker.join();
        if (multi) curl_multi_cleanup(multi);
        multi = nullptr;
        alive->store(false);
    }

    // The worker's loop: one request at a time, in the order they were queued, all on one reused
    // easy handle.
    void Run() {
        CURL* easy = curl_easy_init();
        for (;;) {
            Request request;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping.load() || !queue.empty(); });
                // Tested before the queue is touched, since stopping can also be what ended the
                // wait, with the queue empty.
                if (stopping) break;
                request = std::move(queue.front());
                queue.pop_front();
            }
            HttpResponse response;
            if (easy) {
                response = Perform(easy, request);
            } else {
                // Without an easy handle the loop keeps going, so each request still gets an
                // answer, one that carries this error.
                response.error = "HTTP: could not create a transfer";
            }
            // A client being stopped posts no answer, even for a transfer that has just finished,
            // but the book entry must still be released.
            if (stopping) {
                Book().Done(request.timeout);
                break;
            }
            if (request.callback) {
                MainThread::Post(request.place,
                                 [alive = alive, callback = std::move(request.callback),
                                  response = std::move(response)] {
                                     if (alive->load()) callback(response);
                                 });
            }
            Book().Done(request.timeout);  // after the post: a drain now delivers the answer
        }
        if (easy) curl_easy_cleanup(easy);
    }

    // One transfer of one address, as curl ended it.
    struct Attempt {
        CURLcode result = CURLE_OK;
        long status = 0;
        Transfer transfer;
        std::string detail;       // curl's own words on a failure
        std::string contentType;  // printable
        std::string redirect;     // where a redirect points, absolute; empty otherwise
    };

    // Performs a single transfer with no redirect handling. The request and url must outlive the
    // call's transfer, because curl is given a pointer into the body and does not copy it.
    // Whatever is needed from the handle is copied into the Attempt before the next reset.
    Attempt Once(CURL* easy, const Request& request, const std::string& url,
                 std::chrono::milliseconds left) {
        Attempt attempt;
        attempt.transfer.maxBody = request.maxBody;
        attempt.transfer.stopping = &stopping;
        char errorBuffer[CURL_ERROR_SIZE] = {};

        // Clears the options of the previous transfer, such as a POST body or its size, which
        // would otherwise carry over to this one.
        curl_easy_reset(easy);
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps curl from using signals for time-outs, which would be unsound in a process with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // Redirects are followed here, not by curl, which would follow them to any host.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // curl reads 0 as "no time-out", so both limits are at least 1 ms. The connect limit is
        // also held to the total: with 2000 ms left and a connect time-out of 10000 ms, it becomes
        // 2000.
        const long total = static_cast<long>(std::max<long long>(1, left.count()));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, total);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         std::min(total, static_cast<long>(std::max<long long>(
                                             1, request.connectTimeout.count()))));
        // Ends the transfer early when the server declares a length above the cap. A body of
        // undeclared length is stopped by OnWrite instead.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBody));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnWrite);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &attempt.transfer);
        // curl calls the progress function only while this option is off, and that function is one
        // of the ways a stop reaches a running transfer.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &attempt.transfer);
        if (request.post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // The explicit size lets a body contain zero bytes; without it curl would measure the
            // text with strlen.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }

        curl_slist* headers = nullptr;
        bool headersOk = true;
        auto append = [&](const std::string& line) {
            // On failure curl returns null and leaves the existing list intact. Keeping the old
            // pointer means the list can still be freed.
            curl_slist* next = curl_slist_append(headers, line.c_str());
            if (!next)
                headersOk = false;
            else
                headers = next;
        };
        for (const auto& [name, value] : request.headers) {
            // "Name;" is curl's way of sending a header with an empty value.
            append(value.empty() ? name + ";" : name + ": " + value);
        }
        if (request.post) append("Expect:");  // no 100-continue round trip
        if (!headersOk) {
            curl_slist_free_all(headers);
            attempt.result = CURLE_OUT_OF_MEMORY;
            attempt.detail = "out of memory for the request headers";
            return attempt;
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);

        CURLcode result = CURLE_OK;
        bool done = false;
        // The transfer goes through the multi interface, though there is one at a time, because
        // its poll can be woken from another thread. A blocking curl_easy_perform offers no such
        // wake-up.
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            done = true;
        } else {
            while (!done) {
                int running = 0;
                CURLMcode mc = curl_multi_perform(multi, &running);
                if (mc != CURLM_OK) {
                    result = CURLE_FAILED_INIT;
                    break;
                }
                int msgs = 0;
                // curl reports the end of a transfer as a message. The transfer's own result is in
                // that message, while curl_multi_perform returns just the state of the multi
                // handle.
                while (CURLMsg* msg = curl_multi_info_read(multi, &msgs)) {
                    if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                        result = msg->data.result;
                        done = true;
                    }
                }
                if (done) break;
                if (stopping) {
                    result = CURLE_ABORTED_BY_CALLBACK;
                    break;
                }
                // Sleeps until there is socket activity, a wake-up from Stop or one second has
                // passed; curl shortens the sleep when one of its own timers is due sooner.
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            }
            // Detached on each way out of the loop, because a handle still attached could not be
            // added again for the next transfer.
            curl_multi_remove_handle(multi, easy);
        }
        // curl keeps a pointer to the list and not a copy, so the option is cleared before the
        // list is freed.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
        curl_slist_free_all(headers);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);  // the buffer ends here

        attempt.result = result;
        // Stays 0 when no response arrived, for example after a failed connection.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &attempt.status);
        char* type = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK) {
            attempt.contentType = Printable(type);
        }
        char* location = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
            attempt.redirect = location;
        }
        attempt.detail = errorBuffer;
        return attempt;
    }

    // Follows redirects within one time budget and sorts the outcome into an HttpResponse.
    // Redirects are followed for GET requests with the setting on; in other cases the redirect
    // itself is the answer.
    HttpResponse Perform(CURL* easy, const Request& request) {
        using Clock = std::chrono::steady_clock;
        // One deadline covers all hops: with a time-out of 10 s and a first hop of 4 s, the second
        // has about 6 s left.
        const Clock::time_point deadline = Clock::now() + request.timeout;
        std::string url = request.url;
        std::string refused;  // why a redirect was not followed
        Attempt attempt;
        for (int hops = 0;; ++hops) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            attempt = Once(easy, request, url, std::max(left, std::chrono::milliseconds(1)));
            if (attempt.result != CURLE_OK || !IsRedirect(attempt.status) ||
                !request.followRedirects || request.post || attempt.redirect.empty()) {
                break;
            }
            const std::string to = Origin(attempt.redirect);
            // Each hop sends the same request headers, so they must not travel to another origin.
            // A move from http to https counts as another origin too, since scheme and port
            // differ. The empty check is needed because two addresses that cannot be parsed would
            // compare equal.
            if (to.empty() || to != Origin(url)) {
                refused = "a redirect to another origin is not followed";
                break;
            }
            // Tested after a transfer, so the first address and up to kMaxRedirects further ones
            // are fetched before giving up.
            if (hops == kMaxRedirects) {
                refused = "more than " + std::to_string(kMaxRedirects) + " redirects";
                break;
            }
            url = attempt.redirect;
        }

        HttpResponse response;
        response.status = attempt.status;
        response.contentType = attempt.contentType;
        const CURLcode result = attempt.result;
        // Comes first because a body cut off by OnWrite ends with curl's general write error,
        // which would otherwise be reported as such.
        if (attempt.transfer.overCap || result == CURLE_FILESIZE_EXCEEDED) {
            response.error =
                "answer body larger than the cap of " + std::to_string(request.maxBody) + " bytes";
        } else if (result == CURLE_OPERATION_TIMEDOUT) {
            response.error = "time-out after " + std::to_string(request.timeout.count()) + " ms";
        } else if (result != CURLE_OK) {
            response.error = curl_easy_strerror(result);
            if (!attempt.detail.empty()) response.error += ": " + attempt.detail;
            response.error = OneLine(response.error);
        } else {
            // A complete answer keeps its body whatever its status, so a caller can read the text
            // of an error page. Transfers that failed leave the body empty.
            response.body = std::move(attempt.transfer.body);
            if (response.status >= 200 && response.status <= 299) {
                response.ok = true;
            } else {
                response.error = "HTTP " + std::to_string(response.status);
                // A refused redirect reads, for example, "HTTP 302: a redirect to another origin
                // is not followed".
                if (!refused.empty()) response.error += ": " + refused;
            }
        }
        return response;
    }
};

// Compares the part before any parameters: "Application/JSON; charset=utf-8" matches
// "application/json". An answer without a content type matches nothing, not even an empty
// argument.
bool HttpResponse::HasMediaType(std::string_view mediaType) const {
    std::string_view type(contentType);
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
    while (!type.empty() && type.front() == ' ') type.remove_prefix(1);
    return !type.empty() && SameName(type, mediaType);
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

// Blocks until the worker has ended. Callbacks that have not run by then never will.
HttpClient::~HttpClient() { impl_->Stop(); }

void HttpClient::SetDefaultHeader(std::string_view name, std::string_view value) {
    if (!ValidName(name) || !ValidValue(value)) {
        // The value is never written: it may be a signature.
        Log::Warning("HTTP: a default header with an invalid name or value was refused: " +
                     std::string(ValidName(name) ? name : std::string_view("(invalid name)")));
        return;
    }
    Put(impl_->defaults, name, value);
}

void HttpClient::ClearDefaultHeaders() { impl_->defaults.clear(); }
// Like the other setters, this affects requests made afterwards; those already queued carry their
// own copy.
void HttpClient::SetTimeout(std::chrono::milliseconds timeout) { impl_->timeout = timeout; }
void HttpClient::SetConnectTimeout(std::chrono::milliseconds timeout) {
    impl_->connectTimeout = timeout;
}
void HttpClient::SetMaxBodyBytes(std::size_t bytes) { impl_->maxBody = bytes; }
void HttpClient::SetFollowRedirects(bool follow) { impl_->followRedirects = follow; }

void HttpClient::Get(std::string_view url, Callback callback) {
    Request r;
    r.url = std::string(url);
    r.headers = impl_->defaults;
    r.timeout = impl_->timeout;
    r.connectTimeout = impl_->connectTimeout;
    r.maxBody = impl_->maxBody;
    r.followRedirects = impl_->followRedirects;
    r.callback = std::move(callback);
    impl_->Enqueue(std::move(r));
}

void HttpClient::Post(std::string_view url, std::string_view body, Callback callback,
                      const Headers& extraHeaders) {
    Request r;
    r.url = std::string(url);
    r.post = true;
    r.body = std::string(body);
    r.headers = impl_->defaults;
    // Extra headers are laid over the copied defaults, so one with the same name wins for this
    // request alone. An invalid one is skipped and the request is still sent.
    for (const auto& [name, value] : extraHeaders) {
        if (!ValidName(name) || !ValidValue(value)) {
            Log::Warning("HTTP: a request header with an invalid name or value was refused: " +
                         (ValidName(name) ? name : std::string("(invalid name)")));
            continue;
        }
        Put(r.headers, name, value);
    }
    r.timeout = impl_->timeout;
    r.connectTimeout = impl_->connectTimeout;
    r.maxBody = impl_->maxBody;
    r.followRedirects = impl_->followRedirects;
    r.callback = std::move(callback);
    impl_->Enqueue(std::move(r));
}

// Counts the requests of all clients in the process, those waiting in a queue included.
int HttpClient::InFlight() { return Book().Count(); }

// Blocks the calling thread without running any callbacks. When it returns true, the answers have
// been posted and still need a drain of the main thread to be delivered.
bool HttpClient::WaitWhileInFlight() {
    using namespace std::chrono_literals;
    return Book().WaitUntilEmpty(500ms);
}

}  // namespace eng
