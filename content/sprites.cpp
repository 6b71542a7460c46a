/*
 * Describes small icons as distance fields: functions that are negative inside a shape, zero on
 * its edge and positive outside, which Paint turns into pixels. Shapes are joined with the minimum
 * of their fields and cut with the maximum. The table of makers drives everything: its order gives
 * the registration order and the slot of each image painted ahead. A worker thread may paint the
 * whole table early; registration installs a callback per sprite that first takes the finished
 * image and otherwise paints it on the spot.
 */
#include "content/sprites.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/sprite_paint.h"
#include "engine/render/sprite_set.h"

namespace content {
namespace {

using eng::SpriteImage;
using eng::paint::Box;
using eng::paint::Layer;
using eng::paint::Paint;
using eng::paint::Polygon;

// The plain shapes are painted white because the interface multiplies its tint into them; a
// coloured fill would shift each tint.
constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kGold{1.0f, 0.78f, 0.15f, 1};
constexpr glm::vec4 kDarkGold{0.8f, 0.5f, 0.05f, 1};
constexpr glm::vec4 kYellow{1.0f, 0.93f, 0.2f, 1};
constexpr glm::vec4 kOutline{0.15f, 0.1f, 0.2f, 1};

// A shape with a dark rim, as the icons are drawn.
std::array<Layer, 2> Rimmed(eng::paint::Field f, glm::vec4 fill, float rim = 0.08f) {
    // Two layers come back, the rim and the fill, so callers keep the result in a local array and
    // pass that to Paint. The field is moved in, as it may own its captures.
    return eng::paint::Rimmed(std::move(f), fill, kOutline, rim);
}

// One sprite: the name it is registered under and a plain function that paints it. Being a
// function pointer, `make` takes only lambdas without captures, so the makers keep their point
// lists in statics.
struct Maker {
    std::string_view name;
    SpriteImage (*make)();
};

// In the order they are registered.
const Maker kMakers[] = {
    {"Circle",
     [] {
         // The radius stops at 0.98 rather than 1, which leaves a sliver of the image free for the
         // soft edge.
         const Layer l[] = {{[](glm::vec2 p) { return glm::length(p) - 0.98f; }, kWhite}};
         return Paint(128, l);
     }},
    {"Ring",
     [] {
         // Taking the absolute distance to a circle and subtracting 0.12 leaves a band: radius
         // 0.85 gives a ring from 0.73 to 0.97.
         const Layer l[] = {
             {[](glm::vec2 p) { return std::abs(glm::length(p) - 0.85f) - 0.12f; }, kWhite}};
         return Paint(128, l);
     }},
    {"RoundedRect",
     [] {
         const Layer l[] = {{[](glm::vec2 p) { return Box(p, {0.98f, 0.98f}, 0.6f); }, kWhite}};
         // The border of 36 pixels must cover the rounded corner, or stretching would distort it.
         // Half the image is 48 pixels, so the 0.02 margin and the 0.6 corner radius take 0.62 *
         // 48, about 30 pixels, which fits.
         return Paint(96, l, 36);
     }},
    {"Square",
     [] {
         const Layer l[] = {{[](glm::vec2 p) {
                                 // Subtracting 0.1 pushes the edge beyond the image, so the
                                 // outermost pixels are fully covered and show no soft border.
                                 return Box(p, {1.0f, 1.0f}, 0.0f) - 0.1f;
                             },
                             kWhite}};
         return Paint(16, l);
     }},
    {"Particle",
     [] {
         // A soft dot: the alpha falls off smoothly to the edge.
         SpriteImage img;
         img.width = img.height = 64;
         // Everything starts as opaque white; the loop below rewrites only the alpha byte, the
         // fourth of each pixel.
         img.rgba.assign(64 * 64 * 4, 255);
         for (int y = 0; y < 64; ++y) {
             for (int x = 0; x < 64; ++x) {
                 // Pixel centres are mapped to -1..1, so the first column lies at 0.5 / 32 - 1 =
                 // -0.984. The distance passes 1 towards the corners, and the clamp makes the
                 // alpha there zero.
                 const float r = std::hypot((static_cast<float>(x) + 0.5f) / 32.0f - 1.0f,
                                            (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f);
                 const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
                 img.rgba[static_cast<std::size_t>((y * 64 + x) * 4 + 3)] =
                     static_cast<std::uint8_t>(std::lround(a * a * (3.0f - 2.0f * a) * 255.0f));
             }
         }
         return img;
     }},
    {"Check",
     [] {
         // The points are static so that the captureless lambda below can name them; a local array
         // would need a capture.
         static const glm::vec2 v[] = {{-0.85f, 0.05f}, {-0.55f, 0.35f}, {-0.2f, 0.0f},
                                       {0.6f, 0.8f},    {0.9f, 0.5f},    {-0.2f, -0.6f}};
         const Layer l[] = {{[](glm::vec2 p) { return Polygon(p, v); }, kWhite}};
         return Paint(96, l);
     }},
    {"Triangle",
     [] {
         static const glm::vec2 v[] = {{0.0f, 0.9f}, {-0.9f, -0.7f}, {0.9f, -0.7f}};
         const Layer l[] = {{[](glm::vec2 p) { return Polygon(p, v); }, kWhite}};
         return Paint(96, l);
     }},
    {"Arrow",
     [] {
         static const glm::vec2 v[] = {{-0.8f, 0.25f}, {0.1f, 0.25f},  {0.1f, 0.7f},   {0.9f, 0.0f},
                                       {0.1f, -0.7f},  {0.1f, -0.25f}, {-0.8f, -0.25f}};
         const Layer l[] = {{[](glm::vec2 p) { return Polygon(p, v); }, kWhite}};
         return Paint(96, l);
     }},
    {"Star",
     [] {
         static const auto v = eng::paint::Star(5, 0.9f, 0.4f);
         const auto l = Rimmed([](glm::vec2 p) { return Polygon(p, v); }, kYellow);
         return Paint(96, l);
     }},
    {"Bolt",
     [] {
         static const glm::vec2 v[] = {{0.25f, 0.95f},  {-0.6f, -0.1f}, {-0.05f, -0.1f},
                                       {-0.3f, -0.95f}, {0.6f, 0.15f},  {0.05f, 0.15f}};
         const auto l = Rimmed([](glm::vec2 p) { return Polygon(p, v); }, kYellow);
         return Paint(96, l);
     }},
    {"Gem",
     [] {
         static const glm::vec2 v[] = {
             {-0.5f, 0.6f}, {0.5f, 0.6f}, {0.9f, 0.15f}, {0.0f, -0.85f}, {-0.9f, 0.15f}};
         const auto l = Rimmed([](glm::vec2 p) { return Polygon(p, v); }, {0.3f, 0.85f, 1.0f, 1});
         return Paint(96, l);
     }},
    {"Coin",
     [] {
         const Layer l[] = {{[](glm::vec2 p) { return glm::length(p) - 0.92f; }, kOutline},
                            {[](glm::vec2 p) { return glm::length(p) - 0.84f; }, kDarkGold},
                            {[](glm::vec2 p) { return glm::length(p) - 0.62f; }, kGold}};
         return Paint(96, l);
     }},
    {"Heart",
     [] {
         // Two circles of radius 0.45 form the lobes and a triangle the point. The circles are
         // centred at x = -0.42 and 0.42, so they overlap by 0.03 on each side of the middle and
         // leave no gap.
         auto heart = [](glm::vec2 p) {
             const float a = glm::length(p - glm::vec2(-0.42f, 0.3f)) - 0.45f;
             const float b = glm::length(p - glm::vec2(0.42f, 0.3f)) - 0.45f;
             static const glm::vec2 v[] = {{-0.84f, 0.18f}, {0.84f, 0.18f}, {0.0f, -0.85f}};
             return std::min({a, b, Polygon(p, v)});
         };
         const auto l = Rimmed(heart, {1.0f, 0.25f, 0.35f, 1});
         return Paint(96, l);
     }},
    {"Key",
     [] {
         auto key = [](glm::vec2 p) {
             // The bow is a band from 0.18 to 0.42 around its centre, so on the right it covers x
             // = -0.27 to -0.03. The shaft starts at -0.2, inside that band, and the two join
             // without closing the hole.
             const float ring = std::abs(glm::length(p - glm::vec2(-0.45f, 0.0f)) - 0.3f) - 0.12f;
             const float shaft = Box(p - glm::vec2(0.3f, 0.0f), {0.5f, 0.1f}, 0.02f);
             const float tooth = Box(p - glm::vec2(0.6f, -0.2f), {0.08f, 0.18f}, 0.02f);
             return std::min({ring, shaft, tooth});
         };
         const auto l = Rimmed(key, kGold, 0.07f);
         return Paint(96, l);
     }},
    {"Crown",
     [] {
         static const glm::vec2 v[] = {{-0.85f, -0.6f}, {0.85f, -0.6f}, {0.9f, 0.55f},
                                       {0.45f, 0.0f},   {0.0f, 0.7f},   {-0.45f, 0.0f},
                                       {-0.9f, 0.55f}};
         const auto l = Rimmed([](glm::vec2 p) { return Polygon(p, v); }, kGold);
         return Paint(96, l);
     }},
    // The settings menu's button: a wheel of eight teeth around a hole.
    {"Gear",
     [] {
         auto gear = [](glm::vec2 p) {
             float d = glm::length(p) - 0.62f;
             for (int i = 0; i < 8; ++i) {
                 // The step is 45 degrees in radians. The point is turned rather than the tooth,
                 // so one upright box serves for all eight positions.
                 const float a = static_cast<float>(i) * 0.785398f;
                 const glm::vec2 q{p.x * std::cos(a) + p.y * std::sin(a),
                                   -p.x * std::sin(a) + p.y * std::cos(a)};
                 // A tooth reaches from 0.5 to 0.9 along its axis, so its foot is buried in the
                 // disc of radius 0.62.
                 d = std::min(d, Box(q - glm::vec2(0.0f, 0.7f), {0.14f, 0.2f}, 0.04f));
             }
             // The maximum with the inverted circle cuts a hole of radius 0.26; it must come after
             // the teeth have been joined on.
             return std::max(d, 0.26f - glm::length(p));
         };
         const Layer l[] = {{gear, kWhite}};
         return Paint(128, l);
     }},
    // The tracks of a settings switch, drawn sliced so that they stretch into a pill.
    {"ToggleOn",
     [] {
         const Layer l[] = {{[](glm::vec2 p) {
                                 // With the corner radius equal to the half size, the box is a
                                 // full circle. The 47 pixel border below leaves 2 of the 96
                                 // pixels to stretch, which is what turns the circle into a pill.
                                 return Box(p, {0.98f, 0.98f}, 0.98f);
                             },
                             {0.2f, 0.55f, 0.2f, 1}},
                            {[](glm::vec2 p) {
                                 return Box(p, {0.86f, 0.86f}, 0.86f);
                             },
                             {0.36f, 0.8f, 0.3f, 1}}};
         return Paint(96, l, 47);
     }},
    {"ToggleOff",
     [] {
         const Layer l[] = {{[](glm::vec2 p) {
                                 return Box(p, {0.98f, 0.98f}, 0.98f);
                             },
                             {0.35f, 0.38f, 0.45f, 1}},
                            {[](glm::vec2 p) {
                                 return Box(p, {0.86f, 0.86f}, 0.86f);
                             },
                             {0.6f, 0.63f, 0.7f, 1}}};
         return Paint(96, l, 47);
     }},
    {"Cross",
     [] {
         auto cross = [](glm::vec2 p) {
             // The point is turned by 45 degrees (0.7071 is the cosine), so two boxes along the
             // axes come out as the diagonal strokes.
             const glm::vec2 a{(p.x + p.y) * 0.7071f, (p.y - p.x) * 0.7071f};
             return std::min(Box(a, {0.85f, 0.16f}, 0.08f), Box(a, {0.16f, 0.85f}, 0.08f));
         };
         const auto l = Rimmed(cross, {0.95f, 0.2f, 0.25f, 1}, 0.07f);
         return Paint(96, l);
     }},
    // The settings menu's entries: music, sounds and vibration.
    {"Note",
     [] {
         auto note = [](glm::vec2 p) {
             const glm::vec2 h = p - glm::vec2(-0.3f, -0.55f);
             // Stretching y by 1.3 before measuring flattens the head: it is 0.3 wide from its
             // centre but only about 0.23 high.
             const float head = glm::length(glm::vec2(h.x, h.y * 1.3f)) - 0.3f;
             const float stem = Box(p - glm::vec2(-0.05f, 0.1f), {0.07f, 0.68f}, 0.02f);
             const float flag = Box(p - glm::vec2(0.25f, 0.62f), {0.3f, 0.13f}, 0.05f);
             return std::min({head, stem, flag});
         };
         const Layer l[] = {{note, kWhite}};
         return Paint(96, l);
     }},
    {"Speaker",
     [] {
         static const glm::vec2 cone[] = {{-0.75f, 0.25f}, {-0.35f, 0.25f},  {0.1f, 0.7f},
                                          {0.1f, -0.7f},   {-0.35f, -0.25f}, {-0.75f, -0.25f}};
         auto speaker = [](glm::vec2 p) {
             const float body = Polygon(p, cone);
             const glm::vec2 w = p - glm::vec2(0.05f, 0.0f);
             const float arcs = std::min(std::abs(glm::length(w) - 0.45f) - 0.06f,
                                         std::abs(glm::length(w) - 0.75f) - 0.06f);
             // The waves only on the open side of the cone.
             const float open = std::max({arcs, 0.2f - p.x, std::abs(p.y) - p.x * 1.1f});
             return std::min(body, open);
         };
         const Layer l[] = {{speaker, kWhite}};
         return Paint(96, l);
     }},
    {"Phone",
     [] {
         auto phone = [](glm::vec2 p) {
             // The absolute value turns the filled box into an outline 0.14 thick, so the side at
             // x = 0.3 covers 0.23 to 0.37 and stays clear of the bars, which start at 0.55.
             const float body = std::abs(Box(p, {0.3f, 0.62f}, 0.12f)) - 0.07f;
             const float waves = std::min(Box(p - glm::vec2(0.6f, 0.0f), {0.05f, 0.35f}, 0.04f),
                                          Box(p - glm::vec2(-0.6f, 0.0f), {0.05f, 0.35f}, 0.04f));
             return std::min(body, waves);
         };
         const Layer l[] = {{phone, kWhite}};
         return Paint(96, l);
     }},
};

}  // namespace

const std::vector<std::string_view>& SpriteNames() {
    // Built on the first call and kept, so the reference stays valid; the views point at the names
    // in the maker table.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list;
        for (const Maker& m : kMakers) list.push_back(m.name);
        return list;
    }();
    return names;
}

const std::vector<std::string_view>& TextSpriteNames() {
    // Sprite 12 is the speed bolt of the racers' name banners.
    static const std::vector<std::string_view> names = {
        "Star",   "Heart",    "Gem",  "Coin",   "Key",  "Crown", "Check", "Arrow",
        "Circle", "Triangle", "Ring", "Square", "Bolt", "Star",  "Gem",   "Coin"};
    return names;
}

namespace {

// What PrepareSprites paints ahead, in the order of kMakers; each image is handed out once.
struct Prepared {
    // Valid from the start of the painting until the first image is taken; collecting the result
    // makes it invalid, which marks the hand-over to `images`.
    std::future<std::vector<SpriteImage>> pending;
    // Keeps its length once filled: a slot that was handed out becomes empty but is not removed,
    // so the indices go on matching the maker table.
    std::vector<std::optional<SpriteImage>> images;
};

Prepared& PreparedSprites() {
    // Shared by the calling side of painting and registering, without a lock, so callers must not
    // use it from several threads at once. The worker fills its own vector and never touches this.
    static Prepared prepared;
    return prepared;
}

// Sprite `index` as painted ahead (waiting for the painter if need be), once; nothing when it
// was not painted ahead or is handed out already.
std::optional<SpriteImage> TakePrepared(std::size_t index) {
    Prepared& p = PreparedSprites();
    if (p.pending.valid()) {
        // `get` blocks until the worker is done, rethrows whatever a maker threw, and may be
        // called once per future; the check above ensures that.
        for (SpriteImage& image : p.pending.get()) p.images.emplace_back(std::move(image));
    }
    if (index >= p.images.size() || !p.images[index]) return std::nullopt;
    std::optional<SpriteImage> image = std::move(p.images[index]);
    // Moving from an optional leaves it holding a moved-from image, so the slot is reset by hand;
    // without this a second request would receive a hollowed-out image.
    p.images[index].reset();
    return image;
}

}  // namespace

void PrepareSprites() {
    Prepared& p = PreparedSprites();
    // Covers both stages: painting under way or not yet collected, and already collected. As
    // `images` never shrinks, a later call does not start again.
    if (p.pending.valid() || !p.images.empty()) return;
    // The makers share nothing, so they may run anywhere.
    p.pending = std::async(std::launch::async, [] {
        // The future must be stored: one returned by std::async waits in its destructor, so
        // dropping it would make this call block until all is painted.
        std::vector<SpriteImage> images;
        images.reserve(std::size(kMakers));
        for (const Maker& m : kMakers) images.push_back(m.make());
        return images;
    });
}

void RegisterSprites() {
    for (std::size_t i = 0; i < std::size(kMakers); ++i) {
        // The index is captured by value, as the callback outlives the loop. A sprite asked for
        // again finds its slot empty and is painted anew by the same maker, so the result is the
        // same.
        eng::SpriteSet::Register(std::string(kMakers[i].name), [i] {
            if (std::optional<SpriteImage> image = TakePrepared(i)) return std::move(*image);
            return kMakers[i].make();
        });
    }
    eng::SpriteSet::SetTextSprites({TextSpriteNames().begin(), TextSpriteNames().end()});
}

}  // namespace content
