#pragma once
// The tools' command lines: a walk over the arguments that reads an option's value where the
// option is named, with numbers checked against their range. An option named with a missing
// or out-of-range value is not taken, so the tool reports that argument as bad.
#include <string>
#include <string_view>
#include <vector>

namespace loadtest {

class CommandLine {
public:
    CommandLine(int argc, char** argv) : args_(argv + 1, argv + argc) {}

    // Moves to the next argument; false past the last one.
    bool Next() { return ++at_ < args_.size(); }
    const std::string& Current() const { return args_[at_]; }

    bool Flag(std::string_view name) const { return Current() == name; }
    // `name` followed by an integer in [low, high], taken into `out`.
    bool Int(std::string_view name, long low, long high, int& out);
    bool Int(std::string_view name, long low, long high, unsigned& out);
    // `name` followed by any text.
    bool Text(std::string_view name, std::string& out);

private:
    const std::string* Value(std::string_view name);
    bool Number(std::string_view name, long low, long high, long& out);

    std::vector<std::string> args_;
    std::size_t at_ = static_cast<std::size_t>(-1);
};

}  // namespace loadtest
