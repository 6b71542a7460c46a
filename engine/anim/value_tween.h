#pragma once
// A tween of one value read and written through a getter and a setter: a float, a vector, a
// colour (vec4 of 0..1 floats) or a rotation (quaternion, turning the shortest way).
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/tween.h"

namespace eng {

// How values of a type blend, offset and repeat. Vectors and floats add; rotations compose.
template <class T>
struct TweenMath {
    static T Mix(const T& a, const T& b, float p) { return a + (b - a) * p; }
    static T Offset(const T& start, const T& by) { return start + by; }
    // The start of loop `loop` of an incremental tween.
    static T Repeat(const T& start, const T& end, std::int64_t loop) {
        if (loop == 0) return start;
        if (loop == 1) return end;
        return start + (end - start) * static_cast<float>(loop);
    }
};

template <>
struct TweenMath<glm::quat> {
    static glm::quat Mix(const glm::quat& a, const glm::quat& b, float p) {
        return glm::slerp(a, b, p);
    }
    // Applied in the rotation's own frame.
    static glm::quat Offset(const glm::quat& start, const glm::quat& by) {
        return glm::normalize(start * by);
    }
    static glm::quat Repeat(const glm::quat& start, const glm::quat& end, std::int64_t loop) {
        if (loop == 0) return start;
        if (loop == 1) return end;
        const glm::quat step = glm::inverse(start) * end;
        const float angle = glm::angle(step) * static_cast<float>(loop);
        return glm::normalize(start * glm::angleAxis(angle, glm::axis(step)));
    }
};

template <class T>
class ValueTween final : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    // Blends start and end at eased progress `p`; a jump adds its arc here.
    using Mixer = std::function<T(const T& start, const T& end, float p)>;

    ValueTween(Getter get, Setter set, const T& end, float duration, Mixer mix = {})
        : Tween(duration),
          get_(std::move(get)),
          set_(std::move(set)),
          mix_(std::move(mix)),
          given_end_(end),
          start_(end),
          end_(end) {}

private:
    void Begin() override {
        try {
            start_ = get_();
        } catch (const std::exception& e) {
            Fail("getter", e.what());
            return;
        } catch (...) {
            Fail("getter", "unknown exception");
            return;
        }
        end_ = relative() ? TweenMath<T>::Offset(start_, given_end_) : given_end_;
    }

    void Render(std::int64_t loop, double position, bool /*silent*/) override {
        const bool incremental = loopType() == LoopType::Incremental;
        const T from = incremental ? TweenMath<T>::Repeat(start_, end_, loop) : start_;
        const T to = incremental ? TweenMath<T>::Repeat(start_, end_, loop + 1) : end_;
        const double d = LoopDuration();
        // The ends are written as they are, never as a blend that may drift from them.
        T value;
        if (d <= 0.0) {
            value = Backward(loop) ? from : to;
        } else if (position >= d) {
            value = to;
        } else if (position <= 0.0) {
            value = from;
        } else {
            const float p = Evaluate(ease(), static_cast<float>(position / d));
            value = mix_ ? mix_(from, to, p) : TweenMath<T>::Mix(from, to, p);
        }
        try {
            set_(value);
        } catch (const std::exception& e) {
            Fail("setter", e.what());
        } catch (...) {
            Fail("setter", "unknown exception");
        }
    }

    // A getter or setter that throws would throw again every frame: the tween ends instead.
    void Fail(const char* what, const char* message) {
        ReportException(what, message);
        Kill();
    }

    Getter get_;
    Setter set_;
    Mixer mix_;
    T given_end_;  // the end value, or the offset from the start when relative
    T start_;
    T end_;
};

}  // namespace eng
