// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/filemask.h"
#include "search/cmakebuildfolder.h"
#include "texts.h"
#include "utf8.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace Varnolt {
namespace {

bool isAscii(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Decodes UTF-8 and maps each code point with fold. A byte that does not
// start a valid sequence becomes its own code point in the U+DC80..U+DCFF
// range, so distinct names never fold to the same text.
template <typename F> std::u32string decodeFolded(std::string_view s, F fold) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const Utf8Char c = decodeUtf8(s.substr(i));
        if (c.length == 0) {
            out.push_back(0xDC00 + static_cast<unsigned char>(s[i]));
            ++i;
            continue;
        }
        out.push_back(fold(c.codePoint));
        i += static_cast<size_t>(c.length);
    }
    return out;
}

char32_t foldChar(char32_t c) {
    if (c < 0x80)
        return static_cast<char32_t>(foldAscii(static_cast<char>(c)));
    if (c >= 0xDC80 && c <= 0xDCFF)
        return c; // a byte that is not UTF-8
    return static_cast<char32_t>(QChar::toCaseFolded(c));
}

// The code points of raw text, undecodable bytes as U+DC80..U+DCFF.
std::u32string decodeRaw(std::string_view s) {
    return decodeFolded(s, [](char32_t cp) { return cp; });
}

bool endsWithFolded(std::string_view name, std::string_view lowerSuffix) {
    if (name.size() < lowerSuffix.size())
        return false;
    const std::string_view tail = name.substr(name.size() - lowerSuffix.size());
    for (size_t i = 0; i < tail.size(); ++i)
        if (foldAscii(tail[i]) != lowerSuffix[i])
            return false;
    return true;
}

using Atom = Glob::Atom;

Atom makeAtom(Atom::Kind kind, char32_t ch = 0) {
    Atom a;
    a.kind = kind;
    a.ch = ch;
    return a;
}

bool atomMatches(const Atom& a, char32_t c) {
    switch (a.kind) {
    case Atom::Literal:
        return a.ch == c;
    case Atom::Any:
        return true;
    case Atom::Set:
        return a.inSet(c);
    case Atom::Star:
        break;
    }
    return false;
}

// The atoms against a folded name, "*" backtracking to the last star.
template <typename Text> bool matchAtoms(const std::vector<Atom>& atoms, const Text& name) {
    const size_t m = atoms.size(), n = name.size();
    size_t p = 0, s = 0, starP = std::string::npos, starS = 0;
    while (s < n) {
        if (p < m && atoms[p].kind == Atom::Star) {
            starP = p++;
            starS = s;
            continue;
        }
        if (p < m && atomMatches(atoms[p], static_cast<char32_t>(name[s]))) {
            ++p;
            ++s;
            continue;
        }
        if (starP == std::string::npos)
            return false;
        p = starP + 1;
        s = ++starS;
    }
    while (p < m && atoms[p].kind == Atom::Star)
        ++p;
    return p == m;
}

} // namespace

namespace {
// Whether the folded character c (a byte that is not UTF-8 is no member of
// any class) is of the class.
bool inClass(Glob::CharClass charClass, char32_t c) {
    using K = Glob::CharClass;
    if (c >= 0xDC80 && c <= 0xDCFF)
        return false;
    const bool ascii = c < 0x80;
    const auto u = static_cast<unsigned char>(c);
    switch (charClass) {
    case K::Digit:
        return c >= '0' && c <= '9';
    case K::Xdigit:
        return ascii && std::isxdigit(u);
    case K::Alpha:
    case K::Upper:
    case K::Lower:
        return ascii ? std::isalpha(u) != 0 : QChar::isLetter(c);
    case K::Alnum:
        return ascii ? std::isalnum(u) != 0 : QChar::isLetterOrNumber(c);
    case K::Blank:
        return c == ' ' || c == '\t';
    case K::Space:
        return ascii ? std::isspace(u) != 0 : QChar::isSpace(c);
    case K::Cntrl:
        return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
    case K::Punct:
        return ascii ? std::ispunct(u) != 0 : QChar::isPunct(c) || QChar::isSymbol(c);
    case K::Graph:
        return ascii ? std::isgraph(u) != 0 : QChar::isPrint(c) && !QChar::isSpace(c);
    case K::Print:
        return ascii ? std::isprint(u) != 0 : QChar::isPrint(c);
    }
    return false;
}

struct ClassName {
    std::u32string_view name;
    Glob::CharClass value;
};
constexpr ClassName kClassNames[] = {
    {U"alnum", Glob::CharClass::Alnum}, {U"alpha", Glob::CharClass::Alpha},
    {U"blank", Glob::CharClass::Blank}, {U"cntrl", Glob::CharClass::Cntrl},
    {U"digit", Glob::CharClass::Digit}, {U"graph", Glob::CharClass::Graph},
    {U"lower", Glob::CharClass::Lower}, {U"print", Glob::CharClass::Print},
    {U"punct", Glob::CharClass::Punct}, {U"space", Glob::CharClass::Space},
    {U"upper", Glob::CharClass::Upper}, {U"xdigit", Glob::CharClass::Xdigit},
};
} // namespace

bool Glob::Atom::inSet(char32_t c) const {
    bool in = false;
    for (const auto& [lo, hi] : ranges)
        in = in || (c >= lo && c <= hi);
    for (const CharClass k : classes)
        in = in || inClass(k, c);
    return in != negated;
}

std::optional<Glob> Glob::parse(std::string_view pattern, std::string& why) {
    Glob g;
    g.m_text = std::string(pattern);
    const std::u32string p = decodeRaw(pattern);
    if (p.empty()) {
        why = Texts::tr("it is empty").toStdString();
        return std::nullopt;
    }
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        if (c == '/') {
            why = Texts::tr("it holds a \"/\"").toStdString();
            return std::nullopt;
        }
        if (c == '*') {
            if (g.m_atoms.empty() || g.m_atoms.back().kind != Atom::Star)
                g.m_atoms.push_back(makeAtom(Atom::Star));
            continue;
        }
        if (c == '?') {
            g.m_atoms.push_back(makeAtom(Atom::Any));
            continue;
        }
        if (c == '\\') {
            if (++i == p.size()) {
                why = Texts::tr("it ends in \"\\\"").toStdString();
                return std::nullopt;
            }
            if (p[i] == '/') {
                why = Texts::tr("it holds a \"/\"").toStdString();
                return std::nullopt;
            }
            g.m_atoms.push_back(makeAtom(Atom::Literal, foldChar(p[i])));
            continue;
        }
        if (c != '[') {
            g.m_atoms.push_back(makeAtom(Atom::Literal, foldChar(c)));
            continue;
        }
        // A set: "!" or "^" first negates it; a "]" first is a member.
        Atom set = makeAtom(Atom::Set);
        size_t j = i + 1;
        if (j < p.size() && (p[j] == '!' || p[j] == '^')) {
            set.negated = true;
            ++j;
        }
        // One member of a set: a character (escaped or not), or "[.c.]", a
        // collating symbol of one character, which is that character. False
        // with why set for one that is not supported.
        const auto member = [&](size_t& at, char32_t& out) {
            if (p[at] == '[' && at + 1 < p.size() && p[at + 1] == '.') {
                const size_t end = p.find(U".]", at + 2);
                if (end == std::u32string::npos)
                    return true; // a plain "[" then: the set's end decides
                if (end != at + 3) {
                    why = Texts::tr("collating symbols of more than one character, such as "
                                    "[.ch.], are not supported")
                              .toStdString();
                    return false;
                }
                out = p[at + 2];
                at = end + 2;
                return true;
            }
            out = p[at];
            if (out == '\\' && at + 1 < p.size())
                out = p[++at];
            ++at;
            return true;
        };
        bool closed = false;
        for (bool first = true; j < p.size(); first = false) {
            if (p[j] == ']' && !first) {
                closed = true;
                break;
            }
            if (p[j] == '/') {
                why = Texts::tr("it holds a \"/\"").toStdString();
                return std::nullopt;
            }
            // "[:alpha:]", a character class; "[=a=]", an equivalence class,
            // which is its one character (letter case ignored, as always).
            if (p[j] == '[' && j + 1 < p.size() && (p[j + 1] == ':' || p[j + 1] == '=')) {
                const char32_t kind = p[j + 1];
                const size_t end = p.find(std::u32string{kind, U']'}, j + 2);
                if (end != std::u32string::npos) {
                    const std::u32string_view name(p.data() + j + 2, end - j - 2);
                    j = end + 2;
                    if (kind == '=') {
                        if (name.size() != 1) {
                            why = Texts::tr("equivalence classes of more than one character are "
                                            "not supported")
                                      .toStdString();
                            return std::nullopt;
                        }
                        const char32_t f = foldChar(name[0]);
                        set.ranges.emplace_back(f, f);
                        continue;
                    }
                    const auto known =
                        std::find_if(std::begin(kClassNames), std::end(kClassNames),
                                     [&](const ClassName& k) { return k.name == name; });
                    if (known == std::end(kClassNames)) {
                        why = Texts::tr("[:%1:] is no character class")
                                  .arg(QString::fromStdU32String(std::u32string(name)))
                                  .toStdString();
                        return std::nullopt;
                    }
                    set.classes.push_back(known->value);
                    continue;
                }
            }
            char32_t lo = 0;
            if (!member(j, lo))
                return std::nullopt;
            char32_t hi = lo;
            if (j + 1 < p.size() && p[j] == '-' && p[j + 1] != ']') {
                ++j;
                if (!member(j, hi))
                    return std::nullopt;
            }
            // Names are matched folded, and so are a range's ends, as
            // fnmatch folds them: [A-C] is [a-c], and a range whose folded
            // ends run backwards ([Z-\\]) holds nothing.
            const char32_t flo = foldChar(lo), fhi = foldChar(hi);
            if (flo <= fhi)
                set.ranges.emplace_back(flo, fhi);
        }
        if (!closed) {
            why = (j == i + 2 && p[i + 1] == ']' ? Texts::tr("its set [] holds nothing")
                                                 : Texts::tr("a \"[\" is never closed"))
                      .toStdString();
            return std::nullopt;
        }
        i = j;
        g.m_atoms.push_back(std::move(set));
    }
    g.m_hidden = g.m_atoms.front().kind == Atom::Literal && g.m_atoms.front().ch == '.';
    // "*.bak" and the like, the bulk of every list: a suffix test.
    if (g.m_atoms.size() > 1 && g.m_atoms.front().kind == Atom::Star) {
        std::string suffix;
        bool plain = true;
        for (size_t k = 1; k < g.m_atoms.size() && plain; ++k) {
            const Atom& a = g.m_atoms[k];
            plain = a.kind == Atom::Literal && a.ch < 0x80;
            if (plain)
                suffix += static_cast<char>(a.ch);
        }
        g.m_plainSuffix = plain;
        g.m_suffix = suffix;
    }
    return g;
}

bool Glob::matchesFoldedAscii(std::string_view folded) const {
    if (m_plainSuffix)
        return folded.size() >= m_suffix.size() &&
               folded.compare(folded.size() - m_suffix.size(), m_suffix.size(), m_suffix) == 0;
    return matchAtoms(m_atoms, folded);
}

bool Glob::matchesFolded(std::u32string_view folded) const {
    if (m_plainSuffix) {
        if (folded.size() < m_suffix.size())
            return false;
        const std::u32string_view tail = folded.substr(folded.size() - m_suffix.size());
        return std::equal(tail.begin(), tail.end(), m_suffix.begin(),
                          [](char32_t a, char b) { return a == static_cast<char32_t>(b); });
    }
    return matchAtoms(m_atoms, folded);
}

std::u32string Glob::foldedText(std::string_view name) {
    return decodeFolded(name, foldChar);
}

bool Glob::matches(std::string_view name) const {
    if (name.empty() || (name[0] == '.' && !m_hidden))
        return false;
    if (isAscii(name)) {
        if (m_plainSuffix)
            return endsWithFolded(name, m_suffix);
        std::string folded(name);
        for (char& c : folded)
            c = foldAscii(c);
        return matchAtoms(m_atoms, std::string_view(folded));
    }
    const std::u32string folded = decodeFolded(name, foldChar);
    return matchAtoms(m_atoms, std::u32string_view(folded));
}

namespace {
constexpr std::string_view kEveryFile = "*.*";

// What stands beside a directory: a file's pattern, or a folder's.
struct SiblingPart {
    std::string_view pattern;
    bool folder = false;
};

// A mask's parts: the directory's name, what stands beside it, and the
// files inside it that must, and must not, be there.
struct MaskParts {
    bool directory = false;
    std::string_view name, inside;
    std::vector<SiblingPart> siblings;
    std::vector<std::string_view> notInside;
};

std::optional<MaskParts> splitMask(std::string_view mask, std::string& why) {
    MaskParts parts{false, mask, {}, {}, {}};
    // "/@" is looked for first: what stands beside may itself be a folder,
    // whose "/" ends the mask.
    if (const size_t at = mask.find("/@"); at != std::string_view::npos) {
        parts.directory = true;
        parts.name = mask.substr(0, at);
        // Each "/@" ends a folder beside it; the last part is a folder when
        // it ends in "/", else a file.
        std::string_view rest = mask.substr(at + 2);
        for (;;) {
            const size_t next = rest.find("/@");
            SiblingPart part{rest.substr(0, next), next != std::string_view::npos};
            if (next == std::string_view::npos && !part.pattern.empty() &&
                part.pattern.back() == '/') {
                part.pattern.remove_suffix(1);
                part.folder = true;
            }
            if (part.pattern.empty()) {
                why = Texts::tr("no file is named after its \"/@\"").toStdString();
                return std::nullopt;
            }
            parts.siblings.push_back(part);
            if (next == std::string_view::npos)
                break;
            rest = rest.substr(next + 2);
        }
    } else if (!mask.empty() && mask.back() == '/') {
        parts.directory = true;
        parts.name = mask.substr(0, mask.size() - 1);
    } else if (const size_t in = mask.find("/%"); in != std::string_view::npos) {
        parts.directory = true;
        parts.name = mask.substr(0, in);
        parts.inside = mask.substr(in + 2);
        // Every "%!" rules out one more file.
        size_t no = parts.inside.find("%!");
        std::string_view rest =
            no == std::string_view::npos ? std::string_view() : parts.inside.substr(no + 2);
        parts.inside = parts.inside.substr(0, no);
        while (no != std::string_view::npos) {
            no = rest.find("%!");
            const std::string_view other = rest.substr(0, no);
            if (other.empty()) {
                why = Texts::tr("no file is named after its \"%!\"").toStdString();
                return std::nullopt;
            }
            parts.notInside.push_back(other);
            if (no != std::string_view::npos)
                rest = rest.substr(no + 2);
        }
        if (parts.inside.empty()) {
            why = Texts::tr("no file is named after its \"/%\"").toStdString();
            return std::nullopt;
        }
    }
    return parts;
}
} // namespace

std::string maskProblem(std::string_view mask) {
    std::string why;
    const auto parts = splitMask(mask, why);
    if (!parts)
        return why;
    if (!parts->directory && mask == kEveryFile)
        return std::string();
    if (!Glob::parse(parts->name, why))
        return why;
    std::vector<std::string_view> files = parts->notInside;
    files.push_back(parts->inside);
    for (const SiblingPart& s : parts->siblings)
        files.push_back(s.pattern);
    for (const std::string_view file : files)
        if (!file.empty() && !Glob::parse(file, why))
            return why;
    return std::string();
}

bool matchesMask(std::string_view name, std::string_view pattern) {
    if (pattern == kEveryFile)
        return !name.empty() && name[0] != '.';
    std::string why;
    const auto glob = Glob::parse(pattern, why);
    return glob && glob->matches(name);
}

MaskSet::MaskSet(const std::vector<std::string>& masks) {
    for (size_t i = 0; i < masks.size(); ++i) {
        const int place = static_cast<int>(i);
        std::string why;
        const auto parts = splitMask(masks[i], why);
        if (!parts)
            continue;
        if (!parts->directory && parts->name == kEveryFile) {
            if (!m_everyFile)
                m_everyFileIndex = place;
            m_everyFile = true;
            continue;
        }
        auto name = Glob::parse(parts->name, why);
        if (!name)
            continue;
        if (!parts->directory) {
            m_files.push_back(std::move(*name));
            m_fileIndex.push_back(place);
            continue;
        }
        DirMask d{std::move(*name), {}, std::nullopt, {}, place};
        const auto glob = [&](std::string_view text, std::optional<Glob>& out) {
            return text.empty() || (out = Glob::parse(text, why)).has_value();
        };
        bool usable = glob(parts->inside, d.inside);
        for (const SiblingPart& s : parts->siblings) {
            std::optional<Glob> g = Glob::parse(s.pattern, why);
            usable = usable && g;
            if (g)
                d.siblings.push_back({std::move(*g), s.folder});
        }
        for (const std::string_view other : parts->notInside) {
            std::optional<Glob> g = Glob::parse(other, why);
            usable = usable && g;
            if (g)
                d.notInside.push_back(std::move(*g));
        }
        if (const Atom& a = d.name.atoms().front(); a.kind == Atom::Literal && a.ch < 0x80)
            d.first = static_cast<char>(a.ch);
        if (usable) {
            // The name itself, however it is written ("cmakecache.TXT",
            // "CMakeCache\.txt").
            d.cmakeCache = d.inside &&
                           std::all_of(d.inside->atoms().begin(), d.inside->atoms().end(),
                                       [](const Atom& a) { return a.kind == Atom::Literal; }) &&
                           d.inside->matches(CMakeBuildFolder::kCacheName);
            m_dirs.push_back(std::move(d));
        }
    }
    index();
}

MaskSet& MaskSet::operator=(const MaskSet& other) {
    if (this == &other)
        return *this;
    m_files = other.m_files;
    m_fileIndex = other.m_fileIndex;
    m_dirs = other.m_dirs;
    m_everyFile = other.m_everyFile;
    m_everyFileIndex = other.m_everyFileIndex;
    index();
    return *this;
}

void MaskSet::index() {
    m_suffixes.clear();
    m_others.clear();
    m_suffixEnds.fill(false);
    for (const Glob& g : m_files) {
        const std::string_view suffix = g.plainSuffix();
        if (suffix.empty()) {
            const auto literal = [](const Atom& a) {
                return a.kind == Atom::Literal && a.ch < 0x80 ? static_cast<char>(a.ch) : '\0';
            };
            m_others.push_back({&g, literal(g.atoms().front()), literal(g.atoms().back())});
            continue;
        }
        m_suffixes.push_back(&g);
        m_suffixEnds[static_cast<unsigned char>(suffix.back()) & 0x7F] = true;
    }
}

bool MaskSet::matches(std::string_view name) const {
    if (name.empty())
        return false;
    const bool hidden = name[0] == '.';
    if (m_everyFile && !hidden)
        return true;
    // A first look at the name's first and last bytes turns most names
    // away. An ASCII byte there is the first or last character itself; any
    // other byte belongs to a character that may fold to anything.
    const unsigned char firstByte = static_cast<unsigned char>(name.front());
    const unsigned char lastByte = static_cast<unsigned char>(name.back());
    const char first = foldAscii(static_cast<char>(firstByte));
    const char last = foldAscii(static_cast<char>(lastByte));
    // Suffix masks start with "*", which never matches a leading period.
    bool maybe = !hidden && !m_suffixes.empty() &&
                 (lastByte >= 0x80 || m_suffixEnds[static_cast<unsigned char>(last)]);
    for (size_t i = 0; !maybe && i < m_others.size(); ++i) {
        const Other& o = m_others[i];
        maybe = o.glob->matchesHidden() == hidden &&
                (!o.first || firstByte >= 0x80 || o.first == first) &&
                (!o.last || lastByte >= 0x80 || o.last == last);
    }
    if (!maybe)
        return false;
    // Names are folded once, for all masks; a name that is not plain ASCII
    // (rare) is decoded first.
    char folded[256];
    bool ascii = name.size() <= sizeof folded;
    for (size_t i = 0; ascii && i < name.size(); ++i) {
        ascii = static_cast<unsigned char>(name[i]) < 0x80;
        folded[i] = foldAscii(name[i]);
    }
    if (!ascii) {
        const std::u32string wide = Glob::foldedText(name);
        for (const Glob& g : m_files)
            if (g.matchesHidden() == hidden && g.matchesFolded(wide))
                return true;
        return false;
    }
    const std::string_view text(folded, name.size());
    if (!hidden && m_suffixEnds[static_cast<unsigned char>(last)])
        for (const Glob* g : m_suffixes)
            if (g->matchesFoldedAscii(text))
                return true;
    for (const Other& o : m_others)
        if (o.glob->matchesHidden() == hidden && o.glob->matchesFoldedAscii(text))
            return true;
    return false;
}

int MaskSet::fileMatch(std::string_view name) const {
    if (name.empty())
        return -1;
    const bool hidden = name[0] == '.';
    int first = m_everyFile && !hidden ? m_everyFileIndex : -1;
    // One file mask: a name matches() took is its.
    if (m_files.size() == 1 && !m_everyFile)
        return m_files[0].matchesHidden() == hidden ? m_fileIndex[0] : -1;
    const std::u32string folded = Glob::foldedText(name);
    // File masks are kept in the order of the list.
    for (size_t i = 0; i < m_files.size() && (first < 0 || m_fileIndex[i] < first); ++i)
        if (m_files[i].matchesHidden() == hidden && m_files[i].matchesFolded(folded))
            return m_fileIndex[i];
    return first;
}

bool MaskSet::needsSiblings() const {
    return std::any_of(m_dirs.begin(), m_dirs.end(),
                       [](const DirMask& d) { return !d.siblings.empty(); });
}

bool MaskSet::hasMarkerMasks() const {
    return std::any_of(m_dirs.begin(), m_dirs.end(),
                       [](const DirMask& d) { return d.inside.has_value(); });
}

bool MaskSet::mayHoldMarker(std::string_view name) const {
    return std::any_of(m_dirs.begin(), m_dirs.end(),
                       [&](const DirMask& d) { return d.inside && d.name.matches(name); });
}

bool MaskSet::matchesEverything() const {
    if (m_everyFile)
        return true;
    std::vector<const Glob*> files;
    for (const Glob& g : m_files)
        files.push_back(&g);
    return (!files.empty() && !nameMatchingNone(files)) ||
           (!m_dirs.empty() && !directoryListedByNone());
}

std::optional<std::pair<std::string, std::string>> MaskSet::directoryListedByNone() const {
    std::vector<const Glob*> plain;
    std::vector<const DirMask*> beside;
    for (const DirMask& d : m_dirs) {
        if (d.inside) {
            // A folder must hold a file the first pattern takes and none the
            // others take: where they take every name the first can (any
            // name that is not hidden), the mask lists nothing.
            std::vector<const Glob*> ruledOut;
            for (const Glob& g : d.notInside)
                ruledOut.push_back(&g);
            if (!ruledOut.empty() && !d.inside->matchesHidden() && !nameMatchingNone(ruledOut))
                continue;
            // A witness below holds no file at all, which a mask that looks
            // inside never lists; one that takes a folder holding any file
            // is counted as taking every folder of its name.
            if (!nameMatchingNone({&*d.inside}))
                plain.push_back(&d.name);
        } else if (std::any_of(d.siblings.begin(), d.siblings.end(),
                               [](const Sibling& s) { return !s.folder; })) {
            beside.push_back(&d);
        } else {
            // No file beside asked for: a folder beside one is counted as
            // there, which can only refuse more.
            plain.push_back(&d.name);
        }
    }
    // Too many masks with a file beside to try each group of: those whose
    // folder has one name only are counted as taking that name beside any
    // file, which can only refuse more.
    if (beside.size() > 12) {
        const auto fixedName = [](const DirMask* d) {
            const auto& atoms = d->name.atoms();
            return std::all_of(atoms.begin(), atoms.end(),
                               [](const Atom& a) { return a.kind == Atom::Literal; });
        };
        for (const DirMask* d : beside)
            if (fixedName(d))
                plain.push_back(&d->name);
        beside.erase(std::remove_if(beside.begin(), beside.end(), fixedName), beside.end());
    }
    // Each group of the masks that ask for a file beside their directory:
    // when the files their siblings name leave one out (F), a directory
    // that no other mask names (N) is listed by none beside that file
    // alone. Every directory is listed beside any file when no group
    // leaves a pair. Too many groups to try is answered as "every one".
    if (beside.size() > 12)
        return std::nullopt;
    // A mask that asks for several things beside its directory is counted
    // by its first file alone, its folders as there: which can only refuse
    // more.
    const auto firstFileBeside = [](const DirMask& d) -> const Glob& {
        return std::find_if(d.siblings.begin(), d.siblings.end(),
                            [](const Sibling& s) { return !s.folder; })
            ->glob;
    };
    for (std::uint32_t group = 0; group < (std::uint32_t(1) << beside.size()); ++group) {
        std::vector<const Glob*> siblings, others = plain;
        for (size_t i = 0; i < beside.size(); ++i) {
            if (group >> i & 1)
                siblings.push_back(&firstFileBeside(*beside[i]));
            else
                others.push_back(&beside[i]->name);
        }
        const std::optional<std::string> file = nameMatchingNone(siblings);
        if (!file)
            continue;
        if (const std::optional<std::string> dir = nameMatchingNone(others))
            return std::make_pair(*dir, *file);
    }
    return std::nullopt;
}

namespace {
std::string encodeUtf8(const std::u32string& text) {
    std::string out;
    for (const char32_t c : text) {
        if (c >= 0xDC80 && c <= 0xDCFF) {
            out += static_cast<char>(c - 0xDC00); // a byte that is not UTF-8
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
} // namespace

std::optional<std::string> nameMatchingNone(const std::vector<const Glob*>& globs) {
    // The characters to try: every one the patterns tell apart. A character
    // none of them names or ranges over behaves as any other such one, so
    // a few stand for all of those.
    std::set<char32_t> alphabet;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        if (c != '/')
            alphabet.insert(c);
    for (const char32_t c : {char32_t(0x01), char32_t(0x7F), char32_t(0xE9), char32_t(0x4E00),
                             char32_t(0x1F600), char32_t(0xDCFF)})
        alphabet.insert(c);
    for (const Glob* g : globs)
        for (const Atom& a : g->atoms()) {
            if (a.kind == Atom::Literal)
                alphabet.insert(a.ch);
            for (const auto& [lo, hi] : a.ranges)
                for (const char32_t c : std::array<char32_t, 4>{lo, hi, lo - 1, hi + 1})
                    if (c >= 0x80 && c <= 0x10FFFF && c != '/')
                        alphabet.insert(c);
        }
    std::vector<char32_t> letters;
    for (const char32_t c : alphabet)
        if (foldChar(c) == c) // names are folded before they are matched
            letters.push_back(c);

    // A state: the positions each glob may be at, after the stars before
    // them are skipped.
    using State = std::vector<std::pair<size_t, size_t>>;
    const auto close = [&](const State& s) {
        State out;
        for (auto [g, p] : s) {
            const auto& atoms = globs[g]->atoms();
            out.emplace_back(g, p);
            while (p < atoms.size() && atoms[p].kind == Atom::Star)
                out.emplace_back(g, ++p);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    const auto accepts = [&](const State& s) {
        for (const auto& [g, p] : s)
            if (p == globs[g]->atoms().size())
                return true;
        return false;
    };
    const auto step = [&](const State& s, char32_t c) {
        State next;
        for (const auto& [g, p] : s) {
            const auto& atoms = globs[g]->atoms();
            if (p == atoms.size())
                continue;
            if (atoms[p].kind == Atom::Star)
                next.emplace_back(g, p);
            else if (atomMatches(atoms[p], c))
                next.emplace_back(g, p + 1);
        }
        return close(next);
    };
    State start;
    for (size_t g = 0; g < globs.size(); ++g)
        start.emplace_back(g, 0);
    start = close(start);
    // Every name of one character or more that does not start with "."
    // must end in an accepting state; a hidden name needs no look. States
    // are visited shortest name first, each with the name that led to it.
    std::map<State, std::u32string> seen;
    std::vector<State> todo;
    for (const char32_t c : letters) {
        if (c == '.')
            continue;
        State s = step(start, c);
        if (seen.emplace(s, std::u32string(1, c)).second)
            todo.push_back(std::move(s));
    }
    constexpr size_t kMaxStates = 20000;
    for (size_t next = 0; next < todo.size(); ++next) {
        const State s = todo[next];
        const std::u32string name = seen[s];
        if (!accepts(s))
            return encodeUtf8(name);
        if (seen.size() > kMaxStates)
            return std::nullopt; // too many to tell: the safe answer is "every name"
        for (const char32_t c : letters) {
            State n = step(s, c);
            if (seen.emplace(n, name + c).second)
                todo.push_back(std::move(n));
        }
    }
    return std::nullopt;
}

std::string foldedBytes(std::string_view name) {
    if (isAscii(name)) {
        std::string out(name);
        for (char& c : out)
            c = foldAscii(c);
        return out;
    }
    return encodeUtf8(decodeFolded(name, foldChar));
}

std::u32string foldName(std::string_view name) {
    return decodeFolded(name, [](char32_t cp) {
        const char32_t upper = QChar::toUpper(cp);
        return QChar::toLower(upper) == QChar::toLower(cp) ? upper : cp;
    });
}

} // namespace Varnolt
