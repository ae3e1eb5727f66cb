#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv::testsvc {

// A route's path pattern, written as a regular expression of a small kind:
// characters (a backslash takes the next one as it is), ".", classes
// ("[A-Za-z_-]", "[^/]", "\d"), groups with alternatives ("(bin|sh)"), each
// group capturing, and the repeats "*", "+" and "?". It matches the whole
// path, as std::regex_match does with the same pattern, and answers the
// same groups; but it reads the path once, side by side for every place in
// the pattern, with no recursion and no going back, so that its time and
// stack grow with the pattern, never with what a peer sends.
class THTTPPathPattern {
public:
    // Raises std::invalid_argument for what it does not take.
    explicit THTTPPathPattern(std::string_view pattern);

    // The groups of a whole match of the path (the 0th: the path itself);
    // nothing when it does not match.
    std::optional<std::vector<std::string>> Match(std::string_view path) const;

private:
    struct TStep {
        enum class Kind : std::uint8_t { Char, Split, Jump, Save, Match } Kind;
        std::uint64_t Set[4] = {}; // Char: the bytes it takes
        int Next = 0;              // Split: preferred; Jump: target
        int Other = 0;             // Split: the alternative
        int Slot = 0;              // Save
    };
    class TCompiler;

    std::vector<TStep> m_steps;
    int m_groups = 0;
};

} // namespace korv::testsvc
