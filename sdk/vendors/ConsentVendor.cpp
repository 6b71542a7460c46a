/*
 * Plays the ask and edit forms of a consent manager without showing anything. Ask and Edit both go
 * through Deliver, which takes an outcome at once but posts its effects to the main thread, where
 * the consent string, the outbox and the matching handler are served in that order. Handlers,
 * scripted outcomes and counters share one State behind S(). Reset clears it and voids answers
 * still queued.
 */
#include "sdk/vendors/ConsentVendor.h"

#include <optional>
#include <utility>

#include "engine/base/main_thread.h"
#include "sdk/vendors/VendorOutbox.h"

namespace Vendors {
namespace {

constexpr std::string_view kVendor = "consent";

struct State {
    bool started = false;
    bool assetKeysGiven = false;
    ConsentVendor::AnswerHandler askComplete;
    ConsentVendor::ErrorHandler askError;
    ConsentVendor::AnswerHandler editComplete;
    ConsentVendor::ErrorHandler editError;
    std::deque<ConsentVendor::Outcome> script;
    std::optional<bool> editAvailable;  // unset: once the ask form was answered
    bool askAnswered = false;
    int asks = 0;
    int edits = 0;
    int answers = 0;
    std::string tcfV2;
    // Bumped by Reset: an answer still queued from before a reset is dropped.
    unsigned generation = 0;
};

State& S() {
    static State state;
    // Registers Reset and Describe with the process state once, on the first use of the state.
    static const bool registered = [] {
        eng::ProcessState::Register("ConsentVendor", &ConsentVendor::Reset,
                                    &ConsentVendor::Describe);
        return true;
    }();
    (void)registered;
    return state;
}

// A stand-in consent string: the answer in the string's place, so a report shows what was given.
std::string TcfFor(int answer) {
    return "CPtorusRun." + ConsentVendor::AnswerName(answer) + ".AAAA";
}

// Takes the outcome when the form is opened, so the shared script is used up in call order: with
// an approval and then a failure scripted, Ask followed by Edit gives an approved ask and a failed
// edit. The form name is kept as a bare pointer until delivery, so it must outlive the call, as
// the literals passed by Ask and Edit do.
void Deliver(const char* form, bool edit) {
    State& s = S();
    ConsentVendor::Outcome outcome;
    if (!s.script.empty()) {
        outcome = std::move(s.script.front());
        s.script.pop_front();
    }
    const unsigned generation = s.generation;
    eng::MainThread::Post([form, edit, outcome = std::move(outcome), generation] {
        State& now = S();
        if (now.generation != generation) return;
        // Failures count as answers too.
        ++now.answers;
        if (outcome.failed) {
            VendorOutbox::Record(kVendor, "error",
                                 {{"form", form},
                                  {"code", outcome.error.code},
                                  {"description", outcome.error.description}});
            // Chosen on delivery, so a handler set after the form was opened is still used. A
            // failure leaves the consent string and the availability of editing as they were.
            const auto& handler = edit ? now.editError : now.askError;
            if (handler) handler(outcome.error);
            return;
        }
        now.tcfV2 = TcfFor(outcome.answer);
        // Any answer that is not a failure counts, even NoAnswer, so an unscripted Ask also makes
        // editing available.
        if (!edit) now.askAnswered = true;
        VendorOutbox::Record(kVendor, "answer",
                             {{"form", form},
                              {"answer", ConsentVendor::AnswerName(outcome.answer)},
                              {"tcfV2", now.tcfV2}});
        // Called last, so a handler that reads TcfV2String or IsEditAvailable sees the new answer.
        const auto& handler = edit ? now.editComplete : now.askComplete;
        if (handler) handler(outcome.answer);
    });
}

}  // namespace

std::string ConsentVendor::AnswerName(int answer) {
    switch (answer) {
        case FullApproval: return "FullApproval";
        case PartialApproval: return "PartialApproval";
        case Refusal: return "Refusal";
        case SaleAllowed: return "SaleAllowed";
        case SaleDenied: return "SaleDenied";
        case NoAnswer: return "NoAnswer";
        // An unknown value such as 9 becomes "9" and goes into the outbox and the consent string
        // in that form.
        default: return std::to_string(answer);
    }
}

void ConsentVendor::Start(std::string_view androidAssetKey, std::string_view iosAssetKey) {
    State& s = S();
    s.started = true;
    // Remembers just whether at least one key was given; the keys themselves are not stored.
    s.assetKeysGiven = !androidAssetKey.empty() || !iosAssetKey.empty();
}

bool ConsentVendor::IsStarted() { return S().started; }

void ConsentVendor::OnAskComplete(AnswerHandler handler) { S().askComplete = std::move(handler); }
void ConsentVendor::OnAskError(ErrorHandler handler) { S().askError = std::move(handler); }
void ConsentVendor::OnEditComplete(AnswerHandler handler) { S().editComplete = std::move(handler); }
void ConsentVendor::OnEditError(ErrorHandler handler) { S().editError = std::move(handler); }

void ConsentVendor::Ask() {
    // Counted when the form is opened, while answers are counted on delivery, so asks plus edits
    // minus answers is the number still queued.
    ++S().asks;
    Deliver("ask", false);
}

void ConsentVendor::Edit() {
    ++S().edits;
    Deliver("edit", true);
}

bool ConsentVendor::IsEditAvailable() {
    const State& s = S();
    // A value from SetEditAvailable wins in both directions, even over an ask that was answered.
    return s.editAvailable.value_or(s.askAnswered);
}

const std::string& ConsentVendor::TcfV2String() { return S().tcfV2; }

void ConsentVendor::Script(Outcome outcome) { S().script.push_back(std::move(outcome)); }
void ConsentVendor::SetEditAvailable(bool available) { S().editAvailable = available; }
int ConsentVendor::Asks() { return S().asks; }
int ConsentVendor::Edits() { return S().edits; }

void ConsentVendor::Reset() {
    State& s = S();
    // Carried over and raised by one, because a counter back at 0 could match an answer queued
    // before the reset. Handlers and unused scripted outcomes are lost, so tests must set them
    // again.
    const unsigned generation = s.generation + 1;
    s = State{};
    s.generation = generation;
}

eng::Json ConsentVendor::Describe() {
    const State& s = S();
    return {{"started", s.started}, {"assetKeysGiven", s.assetKeysGiven},
            {"asks", s.asks},       {"edits", s.edits},
            {"answers", s.answers}, {"tcfV2", s.tcfV2}};
}

}  // namespace Vendors
