#pragma once
// Shared fixture of the SDK suites: every test starts from a fresh process as far as the SDK
// can tell (facades, call record and vendor stand-ins reset, an empty in-memory key-value
// store, an empty log).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/platform/prefs.h"
#include "sdk/KFProcessState.h"

namespace sdk_test {

class SdkTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSdk(); }
    void TearDown() override { ResetSdk(); }

    static void ResetSdk() {
        KiteflySdk::RegisterProcessState();
        eng::ProcessState::ResetAll();
        eng::Prefs::Reset();
        eng::Log::Clear();
    }

    // True if an error line containing every fragment was written.
    static bool ErrorMentions(std::initializer_list<std::string_view> fragments) {
        for (const auto& entry : eng::Log::Entries()) {
            if (entry.level != eng::LogLevel::Error) continue;
            bool all = true;
            for (auto fragment : fragments)
                all = all && entry.text.find(fragment) != std::string::npos;
            if (all) return true;
        }
        return false;
    }

    static bool LogMentions(std::string_view fragment) {
        for (const auto& entry : eng::Log::Entries()) {
            if (entry.text.find(fragment) != std::string::npos) return true;
        }
        return false;
    }
};

}  // namespace sdk_test
