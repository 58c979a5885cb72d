// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/filemask.h"

#include <QChar>

#include <string>
#include <string_view>

namespace Varnolt {
namespace {

// Returns true for an empty view; a single byte of 0x80 or more sends the caller to the UTF-8
// path.
bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// Lowers only 'A'..'Z' and never depends on the locale, so both the ASCII path and the UTF-8 path
// fold ASCII the same way.
char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Decodes UTF-8 and maps each code point with Fold. A byte that does not
// start a valid sequence becomes its own code point in the U+DC80..U+DCFF
// range, so distinct names never fold to the same text.
template <typename F> std::u32string decodeFolded(std::string_view s, F Fold) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        size_t len = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        }
        // A stray continuation byte (0x80..0xBF) or a byte of 0xF8..0xFF leaves len at 0. A
        // sequence cut off by the end of the text also fails here.
        bool ok = len > 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // Rejects overlong forms, code points above 0x10FFFF and surrogates. For example, C0 80
        // decodes to 0 with len 2, which is below 0x80, so it is refused.
        static const char32_t minForLen[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < minForLen[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            // Only the bad lead byte is consumed, so the next byte is decoded afresh. In "\xC3(",
            // 0xC3 becomes U+DCC3 and "(" is then read as itself.
            out.push_back(0xDC00 + c);
            ++i;
            continue;
        }
        out.push_back(Fold(cp));
        i += len;
    }
    return out;
}

std::u32string foldUtf8(std::string_view s) {
    return decodeFolded(s, [](char32_t cp) {
        // ASCII is folded by foldAscii so that the result agrees with the byte path in
        // matchesMask.
        return cp < 0x80 ? static_cast<char32_t>(foldAscii(static_cast<char>(cp)))
                         : static_cast<char32_t>(QChar::toCaseFolded(cp));
    });
}

// Plain glob match of a whole name: "*" any run, "?" exactly one character.
template <typename Ch> bool matchWhole(std::basic_string_view<Ch> p, std::basic_string_view<Ch> s) {
    // starP is the last "*" seen and starS is the name position where it began. On a mismatch the
    // star takes one more character. For "a*c" against "abc", the "c" fails on "b", then retries
    // with pi=2 and si=2 and matches.
    size_t pi = 0, si = 0, starP = std::basic_string_view<Ch>::npos, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == Ch('*')) {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && (p[pi] == Ch('?') || p[pi] == s[si])) {
            ++pi;
            ++si;
        } else if (starP != std::basic_string_view<Ch>::npos) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match an empty rest.
    while (pi < p.size() && p[pi] == Ch('*'))
        ++pi;
    return pi == p.size();
}

// Glob match of one field; "?"s that end the pattern field may also match
// nothing, so the match is tried with each shorter run of them.
template <typename Ch> bool matchField(std::basic_string_view<Ch> p, std::basic_string_view<Ch> s) {
    size_t optional = 0;
    while (optional < p.size() && p[p.size() - 1 - optional] == Ch('?'))
        ++optional;
    // For "A?" against "A", optional is 1. With drop 0, "A?" needs two characters and fails; with
    // drop 1, "A" matches.
    for (size_t drop = 0; drop <= optional; ++drop)
        if (matchWhole(p.substr(0, p.size() - drop), s))
            return true;
    return false;
}

template <typename Ch>
bool matchFolded(std::basic_string_view<Ch> name, std::basic_string_view<Ch> pattern) {
    using View = std::basic_string_view<Ch>;
    // A mask without a dot ("*~") stands for whole names: "*" any run, "?"
    // one character.
    if (pattern.find(Ch('.')) == View::npos)
        return matchWhole(pattern, name);
    // rfind splits "a.tar.gz" into "a.tar" and "gz". A name without a dot gets an empty extension,
    // which "*" still matches.
    const size_t nd = name.rfind(Ch('.'));
    const size_t pd = pattern.rfind(Ch('.'));
    const View nName = nd == View::npos ? name : name.substr(0, nd);
    const View nExt = nd == View::npos ? View() : name.substr(nd + 1);
    const View pName = pd == View::npos ? pattern : pattern.substr(0, pd);
    const View pExt = pd == View::npos ? View() : pattern.substr(pd + 1);
    return matchField(pExt, nExt) && matchField(pName, nName);
}

} // namespace

MaskSet::MaskSet(const std::vector<std::string>& Masks) {
    for (const std::string& m : Masks) {
        Mask mask{m, std::string()};
        // The guard keeps substr in range for masks shorter than two bytes. The view skips the
        // leading "*.".
        const std::string_view ext = std::string_view(m).substr(m.size() >= 2 ? 2 : m.size());
        // Only a mask like "*.BAK", with no further dot or wildcard, gets the suffix ".bak".
        if (m.size() > 2 && m[0] == '*' && m[1] == '.' && isAscii(ext) &&
            ext.find_first_of(".*?") == std::string_view::npos) {
            mask.suffix = "." + std::string(ext);
            for (char& c : mask.suffix)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
        }
        m_masks.push_back(std::move(mask));
    }
}

bool MaskSet::matches(std::string_view Name) const {
    for (const Mask& m : m_masks) {
        // A non-ASCII name skips the shortcut and takes the full matchesMask comparison instead.
        if (!m.suffix.empty() && isAscii(Name)) {
            // A name shorter than the suffix cannot end in it, so the next mask is tried.
            if (Name.size() < m.suffix.size())
                continue;
            const std::string_view tail = Name.substr(Name.size() - m.suffix.size());
            bool same = true;
            for (size_t i = 0; same && i < tail.size(); ++i) {
                char c = tail[i];
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
                same = c == m.suffix[i];
            }
            if (same)
                return true;
            continue;
        }
        if (matchesMask(Name, m.pattern))
            return true;
    }
    return false;
}

bool matchesMask(std::string_view name, std::string_view pattern) {
    // When both are ASCII, folded byte copies are compared and nothing is decoded.
    if (isAscii(name) && isAscii(pattern)) {
        std::string n(name), p(pattern);
        for (char& c : n)
            c = foldAscii(c);
        for (char& c : p)
            c = foldAscii(c);
        return matchFolded(std::string_view(n), std::string_view(p));
    }
    // Otherwise both are decoded to code points, so "?" stands for one code point, not one byte.
    const std::u32string n = foldUtf8(name), p = foldUtf8(pattern);
    return matchFolded(std::u32string_view(n), std::u32string_view(p));
}

} // namespace Varnolt

namespace Varnolt {

std::u32string foldName(std::string_view Name) {
    // Per code point: "a" gives "A", since both lower to "a". The long s upper-cases to "S", but
    // "S" lowers to "s" while the long s lowers to itself, so it is kept unchanged.
    return decodeFolded(Name, [](char32_t cp) {
        const char32_t upper = QChar::toUpper(cp);
        return QChar::toLower(upper) == QChar::toLower(cp) ? upper : cp;
    });
}

} // namespace Varnolt
