#pragma once
// The seedable random source. Integer ranges exclude their upper bound; float ranges include
// both ends.
#include <cstdint>
#include <random>
#include <vector>

namespace eng {

class Random {
public:
    explicit Random(std::uint32_t seed = 5489u) : gen_(seed) {}
    void Seed(std::uint32_t seed) { gen_.seed(seed); }

    int Range(int min, int maxExclusive);        // [min, max); min when the range is empty
    float Range(float min, float maxInclusive);  // [min, max]
    float Value();                               // [0, 1]
    std::uint32_t Next() { return gen_(); }

    template <class T>
    void Shuffle(std::vector<T>& items) {
        for (int i = static_cast<int>(items.size()) - 1; i > 0; --i) {
            std::swap(items[i], items[Range(0, i + 1)]);
        }
    }

private:
    std::mt19937 gen_;
};

}  // namespace eng
