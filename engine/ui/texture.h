#pragma once
// Pixels an interface element can show (a raw image) and a camera can draw into. The interface
// only knows its size and identity; the renderer owns what backs it on the graphics card.
namespace eng::ui {

class Texture {
public:
    Texture(int width, int height)
        : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1) {}
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }

protected:
    void Resize(int width, int height) {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
    }

private:
    int width_;
    int height_;
};

}  // namespace eng::ui
