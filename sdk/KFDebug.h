#pragma once
// The SDK's coloured log lines: the message wrapped in a colour tag that the log viewers of
// the studio's tools understand.
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

namespace KiteflySdk {

class KFDebug {
public:
    // Writes "<color=#RRGGBB>" + message + "</color>" to the ordinary log.
    static void Log(std::string_view message, const glm::vec4& color);
    // "RRGGBB": each channel clamped to 0..1, times 255, rounded, two upper-case hex digits.
    static std::string HexRgb(const glm::vec4& color);
};

}  // namespace KiteflySdk
