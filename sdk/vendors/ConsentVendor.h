#pragma once
// Desktop stand-in for the consent vendor's SDK: a consent manager with an ask form and an
// edit form, each answered by an event (an answer value, or an error with a code and a
// description), and the consent string in the IAB TCF v2 format. There is no vendor dialog on
// the desktop: each form takes the next scripted outcome (tests script them), or NoAnswer when
// nothing is scripted, since nobody was really asked. Answers arrive later, on the main thread,
// and each is written to the "consent" outbox when it arrives (never before: nothing reaches
// an outbox until the player has answered).
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/process_state.h"

namespace Vendors {

class ConsentVendor {
public:
    // The vendor's answer values.
    enum Answer : int {
        FullApproval = 0,
        PartialApproval = 1,
        Refusal = 2,
        SaleAllowed = 3,
        SaleDenied = 4,
        NoAnswer = 5,
    };
    struct Error {
        int code = 0;
        std::string description;
    };
    // What one form answers: an answer value (any integer, for tests of unknown values) or
    // an error.
    struct Outcome {
        int answer = NoAnswer;
        bool failed = false;
        Error error;

        static Outcome Answers(int answer) { return {answer, false, {}}; }
        static Outcome Fails(int code, std::string description) {
            return {NoAnswer, true, {code, std::move(description)}};
        }
    };
    using AnswerHandler = std::function<void(int answer)>;
    using ErrorHandler = std::function<void(const Error& error)>;

    // The answer's name ("FullApproval"), or its number when it is not one of the six.
    static std::string AnswerName(int answer);

    // Starts the SDK with the app's asset keys (kept, never logged or recorded).
    static void Start(std::string_view androidAssetKey, std::string_view iosAssetKey);
    static bool IsStarted();

    // One handler of each kind; setting one again replaces it.
    static void OnAskComplete(AnswerHandler handler);
    static void OnAskError(ErrorHandler handler);
    static void OnEditComplete(AnswerHandler handler);
    static void OnEditError(ErrorHandler handler);

    static void Ask();
    static void Edit();
    // Editing is possible once the ask form has been answered (unless a test says otherwise).
    static bool IsEditAvailable();
    static const std::string& TcfV2String();

    // Tests: outcomes of the next forms, in order; whether editing is offered.
    static void Script(Outcome outcome);
    static void SetEditAvailable(bool available);
    static int Asks();
    static int Edits();

    static void Reset();
    static eng::Json Describe();  // {"started", "asks", "edits", "answers", "tcfV2"}
};

}  // namespace Vendors
