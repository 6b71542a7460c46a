/*
 * Keeps a list of named reset and describe functions and runs them in the order their names were
 * first registered, without locking.
 */
#include "engine/base/process_state.h"

namespace eng {
namespace {
struct Entry {
    std::string name;
    std::function<void()> reset;
    std::function<Json()> describe;
};
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
}  // namespace

void ProcessState::Register(const std::string& name, std::function<void()> reset,
                            std::function<Json()> describe) {
    for (auto& e : Entries()) {
        // Replacing in place keeps the entry's position, so registering again does not change the
        // reset order.
        if (e.name == name) {
            e.reset = std::move(reset);
            e.describe = std::move(describe);
            return;
        }
    }
    Entries().push_back({name, std::move(reset), std::move(describe)});
}

Json ProcessState::DescribeAll() {
    Json out = Json::object();
    for (const auto& e : Entries()) {
        if (e.describe) out[e.name] = e.describe();
    }
    return out;
}

void ProcessState::ResetAll() {
    for (const auto& e : Entries()) {
        // A reset must not register a new name, since growing the vector would invalidate this
        // loop.
        if (e.reset) e.reset();
    }
}

}  // namespace eng
