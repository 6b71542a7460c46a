#pragma once
// The game's font from the installed package; tests that measure text skip without it.
#include <gtest/gtest.h>

#include <memory>

#include "engine/base/process_state.h"
#include "engine/render/font.h"
#include "test_sprites.h"

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = eng::Font::Load(eng::kDefaultFontPath);
        if (!font)
            GTEST_SKIP() << "the game's font is not installed (" << eng::kDefaultFontPath
                         << "): run scripts/setup.sh";
    }
    std::unique_ptr<eng::Font> font;
};

// The font on a fresh process state with the tests' own sprites registered.
class FontAndSpritesTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        if (IsSkipped()) return;
        eng::ResetProcessState();
        test_sprites::Register();
    }
};
