#pragma once
// A texture a camera draws into, which the interface can show (RawImage) and which can be
// published under a name for shaders. The renderer makes its pixels on first use.
#include <memory>
#include <string>

#include "engine/ui/texture.h"

namespace eng {

enum class TextureFormat { RGBA8, RGBAHalf };
enum class FilterMode { Point, Bilinear };

class RenderTexture : public ui::Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24,
                  TextureFormat format = TextureFormat::RGBA8)
        : ui::Texture(width, height), depth(depthBits), format(format) {}

    std::string name;
    int depth;  // bits of the depth buffer: 0, 16 or 24
    TextureFormat format;
    FilterMode filterMode = FilterMode::Bilinear;

    // Takes a new size; the renderer remakes its pixels.
    void SetSize(int width, int height) { Resize(width, height); }
};

using SharedRenderTexture = std::shared_ptr<RenderTexture>;

}  // namespace eng
