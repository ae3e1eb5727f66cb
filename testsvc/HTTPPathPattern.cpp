/*
 * Compiles a path pattern once into a flat list of steps, then runs those steps over paths. The
 * constructor parses the text into a tree by recursive descent and flattens the tree into m_steps,
 * closed by a Match step; a pattern outside the grammar throws, so no half-built object remains.
 * Match keeps the steps reachable at the current byte, ordered by preference, and moves them all
 * forward one byte at a time. It changes no member: its working lists are local to the call.
 */
#include "HTTPPathPattern.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace korv::testsvc {

namespace {

// The pattern read into a tree; only the pattern (ours, short) is ever
// walked recursively.
struct TNode {
    // Set takes one byte, Cat and Alt hold their children in pattern order, and Group and the
    // three repeats have exactly one child, which Emit reads with front().
    enum class TKind { Set, Cat, Alt, Group, Star, Plus, Optional };
    TKind Kind = TKind::Set;
    std::uint64_t Set[4] = {};
    // Used by the Group kind alone and counted from 1, because 0 stands for the whole path.
    int Group = 0;
    std::vector<std::unique_ptr<TNode>> Children;
};

// One bit for each byte value, in four 64-bit words: "/" is 47, so bit 47 of word 0; "A" is 65, so
// bit 1 of word 1. The unsigned parameter keeps the index within 0 to 3 for bytes above 127 too.
void Add(std::uint64_t (&set)[4], unsigned char c)
{
    set[c / 64] |= std::uint64_t(1) << (c % 64);
}

std::unique_ptr<TNode> Node(TNode::TKind kind)
{
    auto node = std::make_unique<TNode>();
    node->Kind = kind;
    return node;
}

bool Has(const std::uint64_t (&set)[4], unsigned char c)
{
    return (set[c / 64] >> (c % 64)) & 1;
}

} // namespace

// Parses with a single cursor, m_at, that only moves forward. Precedence comes from the nesting of
// the calls: Alternatives calls Sequence, which calls Atom, which calls Alternatives again inside
// parentheses. So a repeat binds to one atom, and "|" splits whole sequences.
class THTTPPathPattern::TCompiler {
public:
    TCompiler(std::string_view pattern, THTTPPathPattern &target) : m_pattern(pattern), m_target(target) {}

    void Compile()
    {
        std::unique_ptr<TNode> tree = Alternatives();
        // Alternatives stops only at the end or at a ")" that no group opened, so whatever is left
        // here starts with that ")".
        if (m_at != m_pattern.size())
            Fail("an unmatched \")\"");
        Emit(*tree);
        // A Char step leads to the step after it, and forward jumps may point just past the last
        // step emitted, so something must stand there.
        m_target.m_steps.push_back({TStep::Kind::Match});
        m_target.m_groups = m_groups;
    }

private:
    [[noreturn]] void Fail(const char *what) const
    {
        throw std::invalid_argument("The path pattern \"" + std::string(m_pattern) + "\" has " + what + ".");
    }

    bool At(char c) const { return m_at < m_pattern.size() && m_pattern[m_at] == c; }

    std::unique_ptr<TNode> Alternatives()
    {
        auto alt = Node(TNode::TKind::Alt);
        alt->Children.push_back(Sequence());
        while (At('|')) {
            ++m_at;
            alt->Children.push_back(Sequence());
        }
        if (alt->Children.size() == 1)
            return std::move(alt->Children.front());
        return alt;
    }

    std::unique_ptr<TNode> Sequence()
    {
        auto cat = Node(TNode::TKind::Cat);
        // A sequence may be empty: the second half of "(a|)" becomes a Cat without children, which
        // emits no steps and so matches nothing at all before going on.
        while (m_at < m_pattern.size() && !At('|') && !At(')')) {
            std::unique_ptr<TNode> atom = Atom();
            // Only one repeat is taken for an atom. In "a+?" the "?" goes to Atom next, which
            // refuses it, so there are no lazy repeats.
            if (At('*') || At('+') || At('?')) {
                const char repeat = m_pattern[m_at++];
                auto wrapped = Node(repeat == '*'   ? TNode::TKind::Star
                                    : repeat == '+' ? TNode::TKind::Plus
                                                    : TNode::TKind::Optional);
                wrapped->Children.push_back(std::move(atom));
                atom = std::move(wrapped);
            }
            cat->Children.push_back(std::move(atom));
        }
        return cat;
    }

    std::unique_ptr<TNode> Atom()
    {
        auto node = Node(TNode::TKind::Set);
        const char c = m_pattern[m_at++];
        switch (c) {
        case '(': {
            node->Kind = TNode::TKind::Group;
            // Numbered before the inside is parsed, so groups count by their opening parenthesis:
            // in "(a(b))" the outer is 1 and the inner 2.
            node->Group = ++m_groups;
            node->Children.push_back(Alternatives());
            if (!At(')'))
                Fail("an unclosed \"(\"");
            ++m_at;
            break;
        }
        case '[':
            Class(node->Set);
            break;
        case '.':
            for (int b = 0; b < 256; ++b)
                if (b != '\n' && b != '\r')
                    Add(node->Set, static_cast<unsigned char>(b));
            break;
        case '\\':
            Escaped(node->Set);
            break;
        case '*':
        case '+':
        case '?':
        case ')':
        case ']':
        case '{':
        case '}':
        case '^':
        case '$':
            // Fail does not return, so none of these cases runs on into the default.
            Fail("a special character where a character is expected");
        default:
            Add(node->Set, static_cast<unsigned char>(c));
        }
        return node;
    }

    void Escaped(std::uint64_t (&set)[4])
    {
        if (m_at == m_pattern.size())
            Fail("a \"\\\" at its end");
        const char c = m_pattern[m_at++];
        if (c == 'd') {
            for (char d = '0'; d <= '9'; ++d)
                Add(set, static_cast<unsigned char>(d));
            return;
        }
        // Other letters and digits are refused rather than taken literally, so that "\w" or "\1"
        // fails when the pattern is built instead of quietly matching "w" or "1".
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            Fail("an escape it does not take");
        Add(set, static_cast<unsigned char>(c));
    }

    void Class(std::uint64_t (&set)[4])
    {
        std::uint64_t in[4] = {};
        const bool negated = At('^');
        if (negated)
            ++m_at;
        // A "]" right after the "[" or "[^" is a member, not the end: "[]a]" takes "]" and "a".
        bool first = true;
        while (m_at < m_pattern.size() && (first || !At(']'))) {
            first = false;
            unsigned char low = static_cast<unsigned char>(m_pattern[m_at++]);
            if (low == '\\') {
                std::uint64_t escaped[4] = {};
                Escaped(escaped);
                for (int i = 0; i < 4; ++i)
                    in[i] |= escaped[i];
                continue;
            }
            // A "-" makes a range only between two characters. Before the closing "]" it stands
            // for itself, as in "[A-Za-z_-]", where "_" is added alone and "-" on the next turn.
            if (m_at + 1 < m_pattern.size() && At('-') && m_pattern[m_at + 1] != ']') {
                const auto high = static_cast<unsigned char>(m_pattern[m_at + 1]);
                if (high == '\\' || high < low)
                    Fail("a class range it does not take");
                m_at += 2;
                for (int b = low; b <= high; ++b)
                    Add(in, static_cast<unsigned char>(b));
                continue;
            }
            Add(in, low);
        }
        if (!At(']'))
            Fail("an unclosed \"[\"");
        ++m_at;
        // The negation covers all 256 values, so "[^/]" also takes line breaks and bytes above
        // 127, unlike ".".
        for (int i = 0; i < 4; ++i)
            set[i] = negated ? ~in[i] : in[i];
    }

    int Place() const { return int(m_target.m_steps.size()); }
    int Push(TStep step)
    {
        m_target.m_steps.push_back(step);
        return Place() - 1;
    }

    // Every push may move the steps in memory, so a step is patched through its index, never
    // through a kept reference. Forward targets are filled in once Place() has reached them.
    void Emit(const TNode &node)
    {
        std::vector<TStep> &steps = m_target.m_steps;
        switch (node.Kind) {
        case TNode::TKind::Set: {
            TStep step{TStep::Kind::Char};
            std::copy(std::begin(node.Set), std::end(node.Set), std::begin(step.Set));
            Push(step);
            break;
        }
        case TNode::TKind::Cat:
            for (const auto &child : node.Children)
                Emit(*child);
            break;
        // Each alternative but the last gets a Split before it and a Jump after it. From step 0,
        // "a|b" becomes 0: Split to 1 or 3; 1: "a"; 2: Jump to 4; 3: "b". Next is the earlier
        // alternative, which makes it the preferred one.
        case TNode::TKind::Alt: {
            std::vector<int> jumps;
            for (std::size_t i = 0; i < node.Children.size(); ++i) {
                const bool last = i + 1 == node.Children.size();
                const int split = last ? -1 : Push({TStep::Kind::Split});
                if (!last)
                    steps[std::size_t(split)].Next = Place();
                Emit(*node.Children[i]);
                if (!last) {
                    jumps.push_back(Push({TStep::Kind::Jump}));
                    steps[std::size_t(split)].Other = Place();
                }
            }
            for (int jump : jumps)
                steps[std::size_t(jump)].Next = Place();
            break;
        }
        case TNode::TKind::Group: {
            // Group n records where it begins in slot 2n and where it ends in slot 2n + 1; group 1
            // uses slots 2 and 3.
            TStep open{TStep::Kind::Save};
            open.Slot = 2 * node.Group;
            open.Next = Place() + 1;
            Push(open);
            Emit(*node.Children.front());
            TStep close{TStep::Kind::Save};
            close.Slot = 2 * node.Group + 1;
            close.Next = Place() + 1;
            Push(close);
            break;
        }
        // From step 0, "a*" becomes 0: Split to 1 or 3; 1: "a"; 2: Jump to 0. Entering the body is
        // preferred, so the repeat is greedy.
        case TNode::TKind::Star: {
            const int split = Push({TStep::Kind::Split});
            steps[std::size_t(split)].Next = Place();
            Emit(*node.Children.front());
            TStep back{TStep::Kind::Jump};
            back.Next = split;
            Push(back);
            steps[std::size_t(split)].Other = Place();
            break;
        }
        // The body comes first, so it is taken at least once: "a+" is 0: "a"; 1: Split to 0 or 2.
        case TNode::TKind::Plus: {
            const int start = Place();
            Emit(*node.Children.front());
            TStep again{TStep::Kind::Split};
            again.Next = start;
            again.Other = Place() + 1;
            Push(again);
            break;
        }
        case TNode::TKind::Optional: {
            const int split = Push({TStep::Kind::Split});
            steps[std::size_t(split)].Next = Place();
            Emit(*node.Children.front());
            steps[std::size_t(split)].Other = Place();
            break;
        }
        }
    }

    std::string_view m_pattern;
    THTTPPathPattern &m_target;
    std::size_t m_at = 0;
    int m_groups = 0;
};

THTTPPathPattern::THTTPPathPattern(std::string_view pattern)
{
    TCompiler(pattern, *this).Compile();
}

std::optional<std::vector<std::string>> THTTPPathPattern::Match(std::string_view path) const
{
    // Every place of the pattern the path has reached, in the order of
    // preference (the first alternative, the longer repeat), each with the
    // groups on its way; a place reached twice at one byte keeps the
    // preferred.
    using TGroups = std::vector<std::ptrdiff_t>;
    struct TThread {
        int Step;
        TGroups Groups;
    };
    // Two slots for each group, indexed by group number; slots 0 and 1 stay unused, as group 0 is
    // the path itself.
    const std::size_t places = std::size_t(2 * (m_groups + 1));
    std::vector<TThread> current;
    std::vector<TThread> next;
    // For each step, the last position at which it was reached. The starting value equals no
    // position, so nothing counts as seen at 0.
    std::vector<std::size_t> seen(m_steps.size(), std::size_t(-1));
    std::vector<std::pair<int, TGroups>> pending;

    // Follows the steps that take no byte from `step` (an explicit stack,
    // preferred branches first) and adds where they stop.
    const auto follow = [&](std::vector<TThread> &into, int step, TGroups groups, std::size_t at) {
        pending.clear();
        pending.emplace_back(step, std::move(groups));
        while (!pending.empty()) {
            auto [place, held] = std::move(pending.back());
            pending.pop_back();
            // The first arrival at a step is the preferred one, so later ones are dropped. This
            // also ends loops that take no byte, as in "(a*)*", and keeps each list no longer than
            // m_steps.
            if (seen[std::size_t(place)] == at)
                continue;
            seen[std::size_t(place)] = at;
            const TStep &s = m_steps[std::size_t(place)];
            switch (s.Kind) {
            case TStep::Kind::Jump:
                pending.emplace_back(s.Next, std::move(held));
                break;
            case TStep::Kind::Split:
                // The stack gives back the last entry first, so the preferred branch is pushed
                // second. The groups are copied for one branch, since each goes on to record its
                // own.
                pending.emplace_back(s.Other, held);
                pending.emplace_back(s.Next, std::move(held));
                break;
            case TStep::Kind::Save:
                held[std::size_t(s.Slot)] = std::ptrdiff_t(at);
                pending.emplace_back(s.Next, std::move(held));
                break;
            case TStep::Kind::Char:
            case TStep::Kind::Match:
                into.push_back({place, std::move(held)});
                break;
            }
        }
    };

    follow(current, 0, TGroups(places, -1), 0);
    for (std::size_t at = 0;; ++at) {
        // No step took the last byte, so the rest of the path need not be read.
        if (current.empty())
            return std::nullopt;
        if (at == path.size()) {
            for (const TThread &thread : current) {
                // The list is in order of preference, so the first Match found decides the groups.
                // A Match reached before the end of the path takes no byte and drops out below,
                // which is what makes the match cover the whole path.
                if (m_steps[std::size_t(thread.Step)].Kind != TStep::Kind::Match)
                    continue;
                std::vector<std::string> groups(std::size_t(m_groups + 1));
                groups[0] = std::string(path);
                for (int g = 1; g <= m_groups; ++g) {
                    const std::ptrdiff_t begin = thread.Groups[std::size_t(2 * g)];
                    const std::ptrdiff_t end = thread.Groups[std::size_t(2 * g + 1)];
                    // A group the match did not pass keeps -1 and is answered as an empty string:
                    // "(a)|b" on "b" gives "b" and "".
                    if (begin >= 0 && end >= begin)
                        groups[std::size_t(g)] = std::string(path.substr(std::size_t(begin), std::size_t(end - begin)));
                }
                return groups;
            }
            return std::nullopt;
        }
        const auto byte = static_cast<unsigned char>(path[at]);
        next.clear();
        for (TThread &thread : current) {
            const TStep &s = m_steps[std::size_t(thread.Step)];
            // Threads are advanced in order and share the marks for at + 1, so a preferred thread
            // claims a step before the others.
            if (s.Kind == TStep::Kind::Char && Has(s.Set, byte))
                follow(next, thread.Step + 1, std::move(thread.Groups), at + 1);
        }
        std::swap(current, next);
    }
}

} // namespace korv::testsvc
