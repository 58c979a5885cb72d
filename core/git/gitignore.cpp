// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/gitignore.h"

#include "filesystem.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace Varnolt {

std::error_code readIgnoreFile(int DirFd, const char* Name, bool FollowLink, std::string& Text) {
    constexpr size_t kLimit = size_t(100) << 20;
    const std::error_code error = readWholeFile(DirFd, Name, FollowLink, kLimit, Text);
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
        (!FollowLink && error == std::errc::too_many_symbolic_link_levels))
        return {};
    return error;
}

namespace {

enum { kMatch = 0, kNoMatch = 1, kAbortAll = -1, kAbortToStarStar = -2 };

unsigned char fold(unsigned char C, bool FoldCase) {
    return FoldCase && C >= 'A' && C <= 'Z' ? static_cast<unsigned char>(C - 'A' + 'a') : C;
}

// The character classes of brackets ("[[:alpha:]]"), by name.
struct CharClass {
    std::string_view name;
    bool (*test)(unsigned char);
};
const CharClass kClasses[] = {
    {"alnum", [](unsigned char C) -> bool { return std::isalnum(C); }},
    {"alpha", [](unsigned char C) -> bool { return std::isalpha(C); }},
    {"blank", [](unsigned char C) -> bool { return C == ' ' || C == '\t'; }},
    {"cntrl", [](unsigned char C) -> bool { return std::iscntrl(C); }},
    {"digit", [](unsigned char C) -> bool { return std::isdigit(C); }},
    {"graph", [](unsigned char C) -> bool { return std::isgraph(C); }},
    {"lower", [](unsigned char C) -> bool { return std::islower(C); }},
    {"print", [](unsigned char C) -> bool { return std::isprint(C); }},
    {"punct", [](unsigned char C) -> bool { return std::ispunct(C); }},
    {"space", [](unsigned char C) -> bool { return std::isspace(C); }},
    {"upper", [](unsigned char C) -> bool { return std::isupper(C); }},
    {"xdigit", [](unsigned char C) -> bool { return std::isxdigit(C); }},
};

// The class named Name; nullptr for a name that is none.
const CharClass* charClass(std::string_view Name) {
    for (const CharClass& c : kClasses)
        if (c.name == Name)
            return &c;
    return nullptr;
}

// What one match keeps between the calls it makes of itself: Git's matcher
// tries each place a "*" may end, and after several "**/" the same rest of
// the pattern against the same rest of the text again and again. Once the
// calls are many, each result is remembered, which keeps any pattern
// polynomial in its length and the text's; and Cancel is looked at each
// time.
struct MatchState {
    std::string_view pattern, text;
    bool foldCase = false;
    const std::atomic<bool>* cancel = nullptr;
    unsigned long calls = 0;
    std::unordered_map<std::uint64_t, int> known;
};

int match(MatchState& M, size_t P, size_t T);

// match(M, P, T), remembered once the calls are many.
int matchRemembered(MatchState& M, size_t P, size_t T) {
    constexpr unsigned long kRememberAfter = 256;
    ++M.calls;
    if (M.cancel && M.cancel->load(std::memory_order_relaxed))
        return kAbortAll;
    if (M.calls < kRememberAfter)
        return match(M, P, T);
    const std::uint64_t key = std::uint64_t(P) << 32 | std::uint64_t(T);
    const auto known = M.known.find(key);
    if (known != M.known.end())
        return known->second;
    const int result = match(M, P, T);
    M.known.emplace(key, result);
    return result;
}

// Git's matcher with "/" as a separator: the pattern from P, the text from
// T (both end at their views' ends).
int match(MatchState& M, size_t P, size_t T) {
    const std::string_view Pattern = M.pattern, Text = M.text;
    const bool FoldCase = M.foldCase;
    const auto pat = [&](size_t I) -> unsigned char {
        return I < Pattern.size() ? static_cast<unsigned char>(Pattern[I]) : 0;
    };
    for (; P < Pattern.size(); ++P, ++T) {
        unsigned char pc = pat(P);
        if (T >= Text.size() && pc != '*')
            return kAbortAll;
        const unsigned char tc =
            T < Text.size() ? fold(static_cast<unsigned char>(Text[T]), FoldCase) : 0;
        switch (pc) {
        case '\\':
            // An escaped character is compared as it is, without its case
            // folded (so does Git).
            if (tc != pat(++P))
                return kNoMatch;
            continue;
        default:
            if (tc != fold(pc, FoldCase))
                return kNoMatch;
            continue;
        case '?':
            if (tc == '/')
                return kNoMatch;
            continue;
        case '*': {
            bool matchSlash = false;
            if (pat(++P) == '*') {
                const size_t first = P - 1;
                while (pat(++P) == '*') {
                }
                const bool afterSlash = first == 0 || Pattern[first - 1] == '/';
                const bool beforeSlash =
                    P == Pattern.size() || pat(P) == '/' || (pat(P) == '\\' && pat(P + 1) == '/');
                if (afterSlash && beforeSlash) {
                    // "**/" also matches no directory at all.
                    if (pat(P) == '/' && matchRemembered(M, P + 1, T) == kMatch)
                        return kMatch;
                    matchSlash = true;
                }
            }
            if (P == Pattern.size()) {
                // Trailing stars: the rest, unless it crosses a "/".
                if (!matchSlash && Text.find('/', T) != std::string_view::npos)
                    return kNoMatch;
                return kMatch;
            }
            if (!matchSlash && pat(P) == '/') {
                const size_t slash = Text.find('/', T);
                if (slash == std::string_view::npos)
                    return kNoMatch;
                // The "/" of the pattern and the text's go together.
                T = slash;
                continue;
            }
            for (;; ++T) {
                if (T >= Text.size())
                    break;
                const int m = matchRemembered(M, P, T);
                if (m != kNoMatch) {
                    if (!matchSlash || m != kAbortToStarStar)
                        return m;
                } else if (!matchSlash && Text[T] == '/') {
                    return kAbortToStarStar;
                }
            }
            return kAbortAll;
        }
        case '[': {
            pc = pat(++P);
            if (pc == '^')
                pc = '!';
            const bool negated = pc == '!';
            if (negated)
                pc = pat(++P);
            unsigned char prev = 0;
            bool matched = false;
            do {
                if (P >= Pattern.size())
                    return kAbortAll;
                // Characters of a set are compared as they are, without their
                // case folded (so does Git); ranges match either case.
                if (pc == '\\') {
                    pc = pat(++P);
                    if (P >= Pattern.size())
                        return kAbortAll;
                    if (tc == pc)
                        matched = true;
                } else if (pc == '-' && prev && P + 1 < Pattern.size() && pat(P + 1) != ']') {
                    pc = pat(++P);
                    if (pc == '\\') {
                        pc = pat(++P);
                        if (P >= Pattern.size())
                            return kAbortAll;
                    }
                    if (tc <= pc && tc >= prev)
                        matched = true;
                    else if (FoldCase && std::islower(tc)) {
                        const unsigned char upper = static_cast<unsigned char>(std::toupper(tc));
                        if (upper <= pc && upper >= prev)
                            matched = true;
                    }
                    pc = 0; // a range does not start another
                } else if (pc == '[' && pat(P + 1) == ':') {
                    const size_t start = P + 2;
                    size_t end = start;
                    while (end < Pattern.size() && Pattern[end] != ']')
                        ++end;
                    if (end >= Pattern.size())
                        return kAbortAll;
                    if (end == start || Pattern[end - 1] != ':') {
                        // No ":]": a plain "[" in the set.
                        if (tc == '[')
                            matched = true;
                    } else {
                        const std::string_view name = Pattern.substr(start, end - 1 - start);
                        const CharClass* named = charClass(name);
                        if (!named)
                            return kAbortAll;
                        if (named->test(tc) || (FoldCase && name == "upper" && std::islower(tc)))
                            matched = true;
                        P = end;
                        pc = 0;
                    }
                } else if (tc == pc) {
                    matched = true;
                }
                prev = pc;
                pc = pat(++P);
            } while (pc != ']' || P >= Pattern.size());
            if (matched == negated || tc == '/')
                return kNoMatch;
            continue;
        }
        }
    }
    return T < Text.size() ? kNoMatch : kMatch;
}

// Drops the blanks at a line's end that no "\" keeps.
std::string_view trimTrailingBlanks(std::string_view Line) {
    size_t end = Line.size();
    while (end > 0 && Line[end - 1] == ' ') {
        // An odd number of "\" before the blank escapes it.
        size_t backslashes = 0;
        while (backslashes < end - 1 && Line[end - 2 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2)
            break;
        --end;
    }
    return Line.substr(0, end);
}

// The length of the run of "**/" (any two stars or more, then "/") at I
// of Pattern, where it stands for any number of directories (at the start
// or after a "/"); 0 where none stands.
size_t starStarSlashAt(std::string_view Pattern, size_t I) {
    if (I > 0 && Pattern[I - 1] != '/')
        return 0;
    size_t end = I;
    while (end < Pattern.size() && Pattern[end] == '*')
        ++end;
    return end - I >= 2 && end < Pattern.size() && Pattern[end] == '/' ? end + 1 - I : 0;
}

// "**/**/" (or "***/") matches what "**/" matches: any number of
// directories. A run of them is one, so a line of forty costs what a line
// of one does.
std::string withoutRepeatedStarStar(std::string_view Pattern) {
    std::string out;
    out.reserve(Pattern.size());
    for (size_t i = 0; i < Pattern.size();) {
        size_t run = starStarSlashAt(Pattern, i);
        if (run == 0) {
            out += Pattern[i++];
            continue;
        }
        out += "**/";
        do
            i += run;
        while ((run = starStarSlashAt(Pattern, i)) > 0);
    }
    return out;
}

bool hasWildcard(std::string_view S) {
    return S.find_first_of("*?[\\") != std::string_view::npos;
}

} // namespace

bool wildmatch(std::string_view Pattern, std::string_view Text, bool FoldCase,
               const std::atomic<bool>* Cancel) {
    // Positions are remembered in 32 bits each.
    if (Pattern.size() >= (std::uint64_t(1) << 32) || Text.size() >= (std::uint64_t(1) << 32))
        return false;
    MatchState state;
    state.pattern = Pattern;
    state.text = Text;
    state.foldCase = FoldCase;
    state.cancel = Cancel;
    return match(state, 0, 0) == kMatch;
}

IgnoreRules::IgnoreRules(std::string_view Text, std::string Base) : m_base(std::move(Base)) {
    if (Text.substr(0, 3) == "\xEF\xBB\xBF")
        Text.remove_prefix(3);
    while (!Text.empty()) {
        const size_t eol = Text.find('\n');
        std::string_view line = Text.substr(0, eol);
        Text.remove_prefix(eol == std::string_view::npos ? Text.size() : eol + 1);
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

IgnoreRules::Verdict IgnoreRules::match(std::string_view Path, std::string_view Name, bool IsDir,
                                        bool FoldCase, const std::atomic<bool>* Cancel) const {
    // Below this file's directory only.
    std::string_view below = Path;
    if (!m_base.empty()) {
        if (Path.size() <= m_base.size() || Path.compare(0, m_base.size(), m_base) != 0 ||
            Path[m_base.size()] != '/')
            return Verdict::None;
        below = Path.substr(m_base.size() + 1);
    }
    const auto same = [FoldCase](std::string_view A, std::string_view B) {
        if (A.size() != B.size())
            return false;
        for (size_t i = 0; i < A.size(); ++i)
            if (fold(static_cast<unsigned char>(A[i]), FoldCase) !=
                fold(static_cast<unsigned char>(B[i]), FoldCase))
                return false;
        return true;
    };
    for (auto it = m_rules.rbegin(); it != m_rules.rend(); ++it) {
        const Rule& r = *it;
        if (r.dirOnly && !IsDir)
            continue;
        bool hit;
        if (r.nameOnly) {
            if (r.literal)
                hit = same(r.pattern, Name);
            else if (r.suffixOnly)
                hit = Name.size() >= r.pattern.size() - 1 &&
                      same(std::string_view(r.pattern).substr(1),
                           Name.substr(Name.size() - (r.pattern.size() - 1)));
            else
                hit = wildmatch(r.pattern, Name, FoldCase, Cancel);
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
                hit = wildmatch(pattern.substr(prefix), below.substr(prefix), FoldCase, Cancel);
        }
        if (hit)
            return r.negated ? Verdict::Included : Verdict::Ignored;
    }
    return Verdict::None;
}

std::shared_ptr<const IgnoreStack> IgnoreStack::root(std::vector<IgnoreRules> RepositoryWide,
                                                     bool FoldCase) {
    auto s = std::make_shared<IgnoreStack>();
    s->m_rules = std::move(RepositoryWide);
    s->m_foldCase = FoldCase;
    return s;
}

std::shared_ptr<const IgnoreStack> IgnoreStack::push(std::shared_ptr<const IgnoreStack> Below,
                                                     IgnoreRules Rules) {
    auto s = std::make_shared<IgnoreStack>();
    s->m_foldCase = Below ? Below->m_foldCase : false;
    s->m_below = std::move(Below);
    s->m_rules.push_back(std::move(Rules));
    return s;
}

bool IgnoreStack::ignores(std::string_view Path, std::string_view Name, bool IsDir,
                          const std::atomic<bool>* Cancel) const {
    for (const IgnoreStack* s = this; s; s = s->m_below.get())
        for (auto it = s->m_rules.rbegin(); it != s->m_rules.rend(); ++it) {
            const IgnoreRules::Verdict v = it->match(Path, Name, IsDir, m_foldCase, Cancel);
            if (v != IgnoreRules::Verdict::None)
                return v == IgnoreRules::Verdict::Ignored;
        }
    return false;
}

} // namespace Varnolt
