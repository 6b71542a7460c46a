/*
 * Wraps a message in a colour tag and passes it to the log at info level; the colour's alpha plays
 * no part.
 */
#include "sdk/KFDebug.h"

#include "engine/base/log.h"
#include "engine/core/color.h"

namespace KiteflySdk {

void KFDebug::Log(std::string_view message, const glm::vec4& color) {
    eng::Log::Info("<color=#" + HexRgb(color) + ">" + std::string(message) + "</color>");
}

std::string KFDebug::HexRgb(const glm::vec4& color) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const eng::Color32 c = eng::Color32::FromFloat(color);
    std::string out;
    for (std::uint8_t channel : {c.r, c.g, c.b}) {
        // High half first, and small values keep their leading zero: 10 gives "0A", 200 gives
        // "C8".
        out += kDigits[channel >> 4];
        out += kDigits[channel & 0x0f];
    }
    return out;
}

}  // namespace KiteflySdk
