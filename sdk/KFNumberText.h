#pragma once
// Numbers as the SDK prints them in texts that leave the process (ad-impression descriptions,
// event values): the same in every locale, always with '.', and exact enough to read back.
#include <string>

namespace KiteflySdk {

// The shortest text that reads back as the same double. Plain decimal notation while the
// decimal exponent is in [-4, 15); otherwise one digit, the rest after '.', and "E+dd"/"E-dd"
// ("1E-05", "1.5E+20"). NaN and infinities print as "NaN", "Infinity", "-Infinity".
std::string NumberText(double value);

}  // namespace KiteflySdk
