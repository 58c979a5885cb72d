// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/gitignore.h"

#include "filesystem.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace Varnolt {

std::error_code readIgnoreFile(int dirFd, const char* name, bool followLink, std::string& text) {
    constexpr size_t kLimit = size_t(100) << 20;
    const std::error_code error = readWholeFile(dirFd, name, followLink, kLimit, text);
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
        (!followLink && error == std::errc::too_many_symbolic_link_levels))
        return {};
    return error;
}

namespace {

enum { WildMatch = 0, WildNoMatch = 1, WildAbortAll = -1, WildAbortToStarStar = -2 };

unsigned char fold(unsigned char c, bool foldCase) {
    return foldCase && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The character classes of brackets ("[[:alpha:]]"), by name.
struct CharClass {
    std::string_view name;
    bool (*test)(unsigned char);
};
const CharClass kClasses[] = {
    {"alnum", [](unsigned char c) -> bool { return std::isalnum(c); }},
    {"alpha", [](unsigned char c) -> bool { return std::isalpha(c); }},
    {"blank", [](unsigned char c) -> bool { return c == ' ' || c == '\t'; }},
    {"cntrl", [](unsigned char c) -> bool { return std::iscntrl(c); }},
    {"digit", [](unsigned char c) -> bool { return std::isdigit(c); }},
    {"graph", [](unsigned char c) -> bool { return std::isgraph(c); }},
    {"lower", [](unsigned char c) -> bool { return std::islower(c); }},
    {"print", [](unsigned char c) -> bool { return std::isprint(c); }},
    {"punct", [](unsigned char c) -> bool { return std::ispunct(c); }},
    {"space", [](unsigned char c) -> bool { return std::isspace(c); }},
    {"upper", [](unsigned char c) -> bool { return std::isupper(c); }},
    {"xdigit", [](unsigned char c) -> bool { return std::isxdigit(c); }},
};

// The class named name; nullptr for a name that is none.
const CharClass* charClass(std::string_view name) {
    for (const CharClass& c : kClasses)
        if (c.name == name)
            return &c;
    return nullptr;
}

// What one match keeps between the calls it makes of itself: Git's matcher
// tries each place a "*" may end, and after several "**/" the same rest of
// the pattern against the same rest of the text again and again. Once the
// calls are many, each result is remembered, which keeps any pattern
// polynomial in its length and the text's; and cancel is looked at each
// time.
struct MatchState {
    std::string_view pattern, text;
    bool foldCase = false;
    const std::atomic<bool>* cancel = nullptr;
    unsigned long calls = 0;
    std::unordered_map<std::uint64_t, int> known;
};

int match(MatchState& m, size_t p, size_t t);

// match(m, p, t), remembered once the calls are many.
int matchRemembered(MatchState& m, size_t p, size_t t) {
    constexpr unsigned long kRememberAfter = 256;
    ++m.calls;
    if (m.cancel && m.cancel->load(std::memory_order_relaxed))
        return WildAbortAll;
    if (m.calls < kRememberAfter)
        return match(m, p, t);
    const std::uint64_t key = std::uint64_t(p) << 32 | std::uint64_t(t);
    const auto known = m.known.find(key);
    if (known != m.known.end())
        return known->second;
    const int result = match(m, p, t);
    m.known.emplace(key, result);
    return result;
}

// Git's matcher with "/" as a separator: the pattern from p, the text from
// T (both end at their views' ends).
int match(MatchState& m, size_t p, size_t t) {
    const std::string_view pattern = m.pattern, text = m.text;
    const bool foldCase = m.foldCase;
    const auto pat = [&](size_t i) -> unsigned char {
        return i < pattern.size() ? static_cast<unsigned char>(pattern[i]) : 0;
    };
    for (; p < pattern.size(); ++p, ++t) {
        unsigned char pc = pat(p);
        if (t >= text.size() && pc != '*')
            return WildAbortAll;
        const unsigned char tc =
            t < text.size() ? fold(static_cast<unsigned char>(text[t]), foldCase) : 0;
        switch (pc) {
        case '\\':
            // An escaped character is compared as it is, without its case
            // folded (so does Git).
            if (tc != pat(++p))
                return WildNoMatch;
            continue;
        default:
            if (tc != fold(pc, foldCase))
                return WildNoMatch;
            continue;
        case '?':
            if (tc == '/')
                return WildNoMatch;
            continue;
        case '*': {
            bool matchSlash = false;
            if (pat(++p) == '*') {
                const size_t first = p - 1;
                while (pat(++p) == '*') {
                }
                const bool afterSlash = first == 0 || pattern[first - 1] == '/';
                const bool beforeSlash =
                    p == pattern.size() || pat(p) == '/' || (pat(p) == '\\' && pat(p + 1) == '/');
                if (afterSlash && beforeSlash) {
                    // "**/" also matches no directory at all.
                    if (pat(p) == '/' && matchRemembered(m, p + 1, t) == WildMatch)
                        return WildMatch;
                    matchSlash = true;
                }
            }
            if (p == pattern.size()) {
                // Trailing stars: the rest, unless it crosses a "/".
                if (!matchSlash && text.find('/', t) != std::string_view::npos)
                    return WildNoMatch;
                return WildMatch;
            }
            if (!matchSlash && pat(p) == '/') {
                const size_t slash = text.find('/', t);
                if (slash == std::string_view::npos)
                    return WildNoMatch;
                // The "/" of the pattern and the text's go together.
                t = slash;
                continue;
            }
            for (;; ++t) {
                if (t >= text.size())
                    break;
                const int result = matchRemembered(m, p, t);
                if (result != WildNoMatch) {
                    if (!matchSlash || result != WildAbortToStarStar)
                        return result;
                } else if (!matchSlash && text[t] == '/') {
                    return WildAbortToStarStar;
                }
            }
            return WildAbortAll;
        }
        case '[': {
            pc = pat(++p);
            if (pc == '^')
                pc = '!';
            const bool negated = pc == '!';
            if (negated)
                pc = pat(++p);
            unsigned char prev = 0;
            bool matched = false;
            do {
                if (p >= pattern.size())
                    return WildAbortAll;
                // Characters of a set are compared as they are, without their
                // case folded (so does Git); ranges match either case.
                if (pc == '\\') {
                    pc = pat(++p);
                    if (p >= pattern.size())
                        return WildAbortAll;
                    if (tc == pc)
                        matched = true;
                } else if (pc == '-' && prev && p + 1 < pattern.size() && pat(p + 1) != ']') {
                    pc = pat(++p);
                    if (pc == '\\') {
                        pc = pat(++p);
                        if (p >= pattern.size())
                            return WildAbortAll;
                    }
                    if (tc <= pc && tc >= prev)
                        matched = true;
                    else if (foldCase && std::islower(tc)) {
                        const unsigned char upper = static_cast<unsigned char>(std::toupper(tc));
                        if (upper <= pc && upper >= prev)
                            matched = true;
                    }
                    pc = 0; // a range does not start another
                } else if (pc == '[' && pat(p + 1) == ':') {
                    const size_t start = p + 2;
                    size_t end = start;
                    while (end < pattern.size() && pattern[end] != ']')
                        ++end;
                    if (end >= pattern.size())
                        return WildAbortAll;
                    if (end == start || pattern[end - 1] != ':') {
                        // No ":]": a plain "[" in the set.
                        if (tc == '[')
                            matched = true;
                    } else {
                        const std::string_view name = pattern.substr(start, end - 1 - start);
                        const CharClass* named = charClass(name);
                        if (!named)
                            return WildAbortAll;
                        if (named->test(tc) || (foldCase && name == "upper" && std::islower(tc)))
                            matched = true;
                        p = end;
                        pc = 0;
                    }
                } else if (tc == pc) {
                    matched = true;
                }
                prev = pc;
                pc = pat(++p);
            } while (pc != ']' || p >= pattern.size());
            if (matched == negated || tc == '/')
                return WildNoMatch;
            continue;
        }
        }
    }
    return t < text.size() ? WildNoMatch : WildMatch;
}

// Drops the blanks at a line's end that no "\" keeps.
std::string_view trimTrailingBlanks(std::string_view line) {
    size_t end = line.size();
    while (end > 0 && line[end - 1] == ' ') {
        // An odd number of "\" before the blank escapes it.
        size_t backslashes = 0;
        while (backslashes < end - 1 && line[end - 2 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2)
            break;
        --end;
    }
    return line.substr(0, end);
}

// The length of the run of "**/" (any two stars or more, then "/") at i
// of pattern, where it stands for any number of directories (at the start
// or after a "/"); 0 where none stands.
size_t starStarSlashAt(std::string_view pattern, size_t i) {
    if (i > 0 && pattern[i - 1] != '/')
        return 0;
    size_t end = i;
    while (end < pattern.size() && pattern[end] == '*')
        ++end;
    return end - i >= 2 && end < pattern.size() && pattern[end] == '/' ? end + 1 - i : 0;
}

// "**/**/" (or "***/") matches what "**/" matches: any number of
// directories. A run of them is one, so a line of forty costs what a line
// of one does.
std::string withoutRepeatedStarStar(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size();) {
        size_t run = starStarSlashAt(pattern, i);
        if (run == 0) {
            out += pattern[i++];
            continue;
        }
        out += "**/";
        do
            i += run;
        while ((run = starStarSlashAt(pattern, i)) > 0);
    }
    return out;
}

bool hasWildcard(std::string_view s) {
    return s.find_first_of("*?[\\") != std::string_view::npos;
}

} // namespace

bool wildmatch(std::string_view pattern, std::string_view text, bool foldCase,
               const std::atomic<bool>* cancel) {
    // Positions are remembered in 32 bits each.
    if (pattern.size() >= (std::uint64_t(1) << 32) || text.size() >= (std::uint64_t(1) << 32))
        return false;
    MatchState state;
    state.pattern = pattern;
    state.text = text;
    state.foldCase = foldCase;
    state.cancel = cancel;
    return match(state, 0, 0) == WildMatch;
}

IgnoreRules::IgnoreRules(std::string_view text, std::string base) : m_base(std::move(base)) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        line = trimTrailingBlanks(line);
        if (line.empty())
            continue;
        Rule rule;
        if (line[0] == '!') {
            rule.negated = true;
            line.remove_prefix(1);
        }
        if (!line.empty() && line.back() == '/') {
            rule.dirOnly = true;
            line.remove_suffix(1);
        }
        if (line.empty())
            continue;
        rule.nameOnly = line.find('/') == std::string_view::npos;
        if (!rule.nameOnly && line[0] == '/')
            line.remove_prefix(1);
        // Git's matcher recurses once for each "**/" of a line: a line longer
        // than any path is not taken on trust.
        if (line.size() > kMaxRule) {
            m_tooLong = true;
            continue;
        }
        rule.pattern = withoutRepeatedStarStar(line);
        rule.literal = !hasWildcard(line);
        rule.suffixOnly =
            rule.nameOnly && line.size() > 1 && line[0] == '*' && !hasWildcard(line.substr(1));
        m_rules.push_back(std::move(rule));
    }
}

IgnoreRules::Verdict IgnoreRules::match(std::string_view path, std::string_view name, bool isDir,
                                        bool foldCase, const std::atomic<bool>* cancel) const {
    // Below this file's directory only.
    std::string_view below = path;
    if (!m_base.empty()) {
        if (path.size() <= m_base.size() || path.compare(0, m_base.size(), m_base) != 0 ||
            path[m_base.size()] != '/')
            return Verdict::None;
        below = path.substr(m_base.size() + 1);
    }
    const auto same = [foldCase](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (fold(static_cast<unsigned char>(a[i]), foldCase) !=
                fold(static_cast<unsigned char>(b[i]), foldCase))
                return false;
        return true;
    };
    for (auto it = m_rules.rbegin(); it != m_rules.rend(); ++it) {
        const Rule& r = *it;
        if (r.dirOnly && !isDir)
            continue;
        bool hit;
        if (r.nameOnly) {
            if (r.literal)
                hit = same(r.pattern, name);
            else if (r.suffixOnly)
                hit = name.size() >= r.pattern.size() - 1 &&
                      same(std::string_view(r.pattern).substr(1),
                           name.substr(name.size() - (r.pattern.size() - 1)));
            else
                hit = wildmatch(r.pattern, name, foldCase, cancel);
        } else {
            // As Git matches a path: the part before the first wildcard as
            // text, the rest as a pattern of its own, so that "**" right
            // after that part stands at the pattern's start.
            const std::string_view pattern = r.pattern;
            const size_t prefix = std::min(pattern.find_first_of("*?[\\"), pattern.size());
            if (prefix > below.size() || !same(pattern.substr(0, prefix), below.substr(0, prefix)))
                hit = false;
            else if (prefix == pattern.size())
                hit = below.size() == prefix;
            else
                hit = wildmatch(pattern.substr(prefix), below.substr(prefix), foldCase, cancel);
        }
        if (hit)
            return r.negated ? Verdict::Included : Verdict::Ignored;
    }
    return Verdict::None;
}

std::shared_ptr<const IgnoreStack> IgnoreStack::root(std::vector<IgnoreRules> repositoryWide,
                                                     bool foldCase) {
    auto s = std::make_shared<IgnoreStack>();
    s->m_rules = std::move(repositoryWide);
    s->m_foldCase = foldCase;
    return s;
}

std::shared_ptr<const IgnoreStack> IgnoreStack::push(std::shared_ptr<const IgnoreStack> below,
                                                     IgnoreRules rules) {
    auto s = std::make_shared<IgnoreStack>();
    s->m_foldCase = below ? below->m_foldCase : false;
    s->m_below = std::move(below);
    s->m_rules.push_back(std::move(rules));
    return s;
}

bool IgnoreStack::ignores(std::string_view path, std::string_view name, bool isDir,
                          const std::atomic<bool>* cancel) const {
    for (const IgnoreStack* s = this; s; s = s->m_below.get())
        for (auto it = s->m_rules.rbegin(); it != s->m_rules.rend(); ++it) {
            const IgnoreRules::Verdict v = it->match(path, name, isDir, m_foldCase, cancel);
            if (v != IgnoreRules::Verdict::None)
                return v == IgnoreRules::Verdict::Ignored;
        }
    return false;
}

} // namespace Varnolt
