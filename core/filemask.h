// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Varnolt {

// Whether a file name matches one name pattern such as "*.bak".
//
// Letter case is ignored. Pattern and name are each split at their last "."
// into a name field and an extension field (no "." means an empty
// extension), and each field is matched on its own: "*" matches any run of
// characters, dots included, "?" exactly one character, and "?"s that end a
// pattern field may also match nothing, so "A?.TXT" matches "A.TXT".
// "*.*" therefore matches every name. A pattern without "." (such as "*~")
// is matched against the whole name instead: "*" any run, "?" one
// character, so "*~" matches "main.c~" and "notes~" but not "a~b". Names are raw bytes; bytes that
// are not UTF-8 only ever match themselves or "?"/"*".
bool matchesMask(std::string_view name, std::string_view pattern);

// A file type's masks, made ready once for the millions of names a walk
// matches: a name matches the set when it matches any of them.
class MaskSet {
public:
    MaskSet() = default;
    explicit MaskSet(const std::vector<std::string>& Masks);
    bool matches(std::string_view Name) const;
    bool isEmpty() const { return m_masks.empty(); }

private:
    struct Mask {
        std::string pattern;
        // "*.ext" with a plain ASCII extension: a name matches exactly when
        // it ends in ".ext" in any letter case, which is cheap to tell.
        std::string suffix; // ".ext" in lower case, or empty
    };
    std::vector<Mask> m_masks;
};

} // namespace Varnolt

namespace Varnolt {

// The name as names are compared without regard to letter case: each
// character upper-cased on its own, as the old file systems did. A character
// whose upper case does not lead back to it stays itself, so the Kelvin sign
// is not "K" and the long s is not "s"; whole-text case folding would make
// them equal.
std::u32string foldName(std::string_view Name);

} // namespace Varnolt
