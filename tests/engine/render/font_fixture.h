#pragma once
// The game's font from the installed package; tests that measure text skip without it.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/font.h"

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
