/*
 * Checks the picture, puts its rows in top-first order, encodes it in memory and only then opens
 * the file, so a failed encoding leaves an existing file untouched.
 */
#include "engine/render/png.h"

#include <algorithm>
#include <fstream>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace eng {
namespace {

void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The encoder may hand over its output in several pieces, so each is added to the end.
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint8_t> rgba, bool bottomUp, std::string* error) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // The sign tests come first: a negative width makes `stride` a huge wrapped number, which must
    // not be used.
    if (width <= 0 || height <= 0 || rgba.size() < stride * static_cast<std::size_t>(height)) {
        if (error) *error = "the picture is empty or smaller than its size";
        return false;
    }
    // Rows from the top, as PNG stores them.
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // With 3 rows stored bottom first, output row 0 comes from row 2.
        const int from = bottomUp ? height - 1 - y : y;
        std::copy_n(
            rgba.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(from)),
            stride,
            rows.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(y)));
    }
    std::vector<std::uint8_t> encoded;
    if (!stbi_write_png_to_func(&Append, &encoded, width, height, 4, rows.data(),
                                static_cast<int>(stride))) {
        if (error) *error = "the picture could not be encoded";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(encoded.data()),
              static_cast<std::streamsize>(encoded.size()));
    out.close();
    // One test covers opening, writing and the final flush, because a stream keeps its failed
    // state through the later calls. A failure here can leave a partial file behind.
    if (!out) {
        if (error) *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace eng
