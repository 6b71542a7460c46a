#pragma once
// Writing pictures as PNG files (screenshots).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace eng {

// `rgba` holds `height` rows of `width` pixels, the bottom row first when `bottomUp` (as the
// graphics card reads them back). False, with the reason in `error`, when it cannot be written.
bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint8_t> rgba, bool bottomUp, std::string* error = nullptr);

}  // namespace eng
