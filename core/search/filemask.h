// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File masks: shell patterns on whole names, as fnmatch(3) reads them with
// its leading-period rule, letter case ignored.
//
//   *       any run of characters        ?      one character
//   [abc]   one of a, b, c               [a-z]  one in the range
//   [!a-z]  one not in it ([^a-z] too)   \x     x itself
//
// "*" and "?" (and sets) never match a leading ".": only a mask that starts
// with "." matches a hidden name ("*.*" never lists ".bashrc"; ".*.swp"
// lists ".main.c.swp"). One mask keeps an old meaning: "*.*" stands for
// every file that is not hidden (a type that only browses).
//
// A mask that ends in "/" matches directories by name ("__pycache__/"); one
// of the form "name/@file" matches a directory only where a file matching
// "file" stands beside it ("target/@Cargo.toml"), and "name/@folder/" only
// where another folder matching "folder" does. Several may be asked for at
// once, each after a "/@", every one but the last a folder
// ("Library/@Assets/@ProjectSettings/", "Binaries/@Source/@*.uproject"):
// a Unity project is told by its folders alone. One of the form
// "name/%file" matches only where a file matching "file" is inside it, and
// "name/%file%!other" only where, besides, no file inside matches "other"
// ("*/%CMakeCache.txt%!CMakeLists.txt": a CMake build folder, never the
// sources it was configured from); several "%!" parts each rule out a file.
// A folder named by the CMakeCache.txt inside it is listed only where
// CMake's own files show it to be a build folder made apart from its
// sources (search/cmakebuildfolder.h).
//
// Names are raw bytes; UTF-8 is compared by code point with its case
// folded, and a byte that is not UTF-8 only ever matches itself, "?" or
// "*".

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Varnolt {

// One shell pattern, made ready for matching.
class Glob {
public:
    // The pattern, or nullopt with why set: an empty pattern, a "/", a set
    // that is never closed or holds nothing ("[]"), a character class
    // ("[:alpha:]"), a "\" at the end.
    static std::optional<Glob> parse(std::string_view pattern, std::string& why);
    bool matches(std::string_view name) const;
    // The same for a name that is plain ASCII, already folded to small
    // letters, and not ruled out by the leading-period rule.
    bool matchesFoldedAscii(std::string_view folded) const;
    // The same for any name, decoded and folded as foldedText() does.
    bool matchesFolded(std::u32string_view folded) const;
    // A name as masks compare it: code points, case folded, a byte that is
    // not UTF-8 kept as one code point of its own.
    static std::u32string foldedText(std::string_view name);
    // "*" then plain ASCII characters (folded): the suffix, else empty.
    std::string_view plainSuffix() const {
        return m_plainSuffix ? std::string_view(m_suffix) : std::string_view();
    }
    // Whether it can match a hidden name (it starts with a ".").
    bool matchesHidden() const { return m_hidden; }
    const std::string& text() const { return m_text; }

    // The character classes of a set ("[[:alpha:]]"), in the c/UTF-8 sense;
    // letter case is ignored, so [:upper:] and [:lower:] stand for letters.
    enum class CharClass {
        Alnum,
        Alpha,
        Blank,
        Cntrl,
        Digit,
        Graph,
        Lower,
        Print,
        Punct,
        Space,
        Upper,
        Xdigit
    };
    struct Atom {
        enum Kind { Literal, Any, Star, Set };
        Kind kind;
        char32_t ch = 0; // Literal, folded
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges; // Set, folded
        std::vector<CharClass> classes;                    // Set
        bool inSet(char32_t c) const;
    };
    const std::vector<Atom>& atoms() const { return m_atoms; }

private:
    std::string m_text;
    std::vector<Atom> m_atoms;
    bool m_hidden = false;
    // "*" then plain ASCII characters: a case-blind suffix test.
    std::string m_suffix;
    bool m_plainSuffix = false;
};

// Why mask (one mask of a list, in UTF-8) cannot be used, in a few words;
// empty when it can.
std::string maskProblem(std::string_view mask);

// Whether name matches the mask pattern (a file mask).
bool matchesMask(std::string_view name, std::string_view pattern);

// A file type's masks, made ready once for the millions of names a walk
// matches. Masks that cannot be used are left out (callers check them with
// maskProblem first).
class MaskSet {
public:
    MaskSet() = default;
    explicit MaskSet(const std::vector<std::string>& masks);
    MaskSet(const MaskSet& other) { *this = other; }
    MaskSet& operator=(const MaskSet& other);

    // A file's name.
    bool matches(std::string_view name) const;
    bool hasFileMasks() const { return !m_files.empty() || m_everyFile; }
    bool hasDirectoryMasks() const { return !m_dirs.empty(); }
    // A directory's name, where beside tells whether a file matching a
    // glob stands in the same directory; masks that look inside the
    // directory are left to markerMatch. beside(glob, folder) is asked
    // with folder set for a folder beside it (another than the directory
    // itself); a beside(glob) that cannot be asked about folders lists
    // nothing that needs one.
    template <typename F> bool matchesDirectory(std::string_view name, F&& beside) const {
        return directoryMatch(name, beside) >= 0;
    }
    // The same, as the place of the first mask that matches in the list the
    // set was made from (-1: none).
    template <typename F> int directoryMatch(std::string_view name, F&& beside) const {
        const char first = firstFolded(name);
        for (const DirMask& d : m_dirs) {
            if (d.inside || (d.first && first && d.first != first) || !d.name.matches(name))
                continue;
            bool all = true;
            for (const Sibling& s : d.siblings) {
                if constexpr (std::is_invocable_v<F&, const Glob&, bool>)
                    all = beside(s.glob, s.folder);
                else
                    all = !s.folder && beside(s.glob);
                if (!all)
                    break;
            }
            if (all)
                return d.index;
        }
        return -1;
    }
    // Whether a directory named name is listed by a mask that looks inside
    // it: its files must be read first (markerMatch).
    bool mayHoldMarker(std::string_view name) const;
    // The place of the first mask that lists the directory name for what
    // is inside it, where holds tells whether a file inside matches a glob
    // (-1: none). A mask that names it by a CMakeCache.txt inside lists it
    // only where cmakeBuilt, asked last and only then, says CMake's own
    // files show a build folder made apart from its sources
    // (CMakeBuildFolder::check).
    template <typename F, typename G>
    int markerMatch(std::string_view name, F&& holds, G&& cmakeBuilt) const {
        for (const DirMask& d : m_dirs)
            if (d.inside && d.name.matches(name) && holds(*d.inside) &&
                std::none_of(d.notInside.begin(), d.notInside.end(),
                             [&](const Glob& g) { return holds(g); }) &&
                (!d.cmakeCache || cmakeBuilt()))
                return d.index;
        return -1;
    }
    // The place of the first file mask that matches name in the list the
    // set was made from (-1: none); for a name matches() took.
    int fileMatch(std::string_view name) const;
    // Whether any directory mask asks for a file beside its directory, or
    // looks inside it.
    bool needsSiblings() const;
    bool hasMarkerMasks() const;
    // The masks together match every file that is not hidden, or list
    // every directory that is not hidden beside any file ("*/", and
    // "*/@*" as well): such a type can only browse, never build a list.
    bool matchesEverything() const;
    // A directory name and the one file beside it for which no directory
    // mask lists the directory (decided from the patterns, as
    // nameMatchingNone decides); nothing when every directory is listed
    // beside any file.
    std::optional<std::pair<std::string, std::string>> directoryListedByNone() const;
    bool isEmpty() const { return m_files.empty() && m_dirs.empty() && !m_everyFile; }

private:
    // What must stand beside a directory: a file, or another folder.
    struct Sibling {
        Glob glob;
        bool folder = false;
    };
    struct DirMask {
        Glob name;
        std::vector<Sibling> siblings;
        std::optional<Glob> inside;
        std::vector<Glob> notInside;
        int index; // in the list the set was made from
        // inside is the one name "CMakeCache.txt" (in any letter case).
        bool cmakeCache = false;
        // The first character every name it matches starts with (ASCII,
        // folded), 0 for any: most folders are turned away by it alone.
        char first = 0;
    };
    // A name's first character as DirMask::first compares it; 0 when it is
    // not ASCII.
    static char firstFolded(std::string_view name) {
        if (name.empty() || static_cast<unsigned char>(name[0]) >= 0x80)
            return 0;
        const char c = name[0];
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    std::vector<Glob> m_files;
    std::vector<int> m_fileIndex; // each file mask's place in that list
    // The file masks that are plain suffixes ("*.bak"), and the last
    // characters they end in: most names end in none of them and are
    // turned away by one look at their last byte.
    std::vector<const Glob*> m_suffixes;
    std::array<bool, 128> m_suffixEnds{};
    // The other file masks with the ASCII characters they must begin and
    // end with (0: any), a first look that needs no folding.
    struct Other {
        const Glob* glob;
        char first, last;
    };
    std::vector<Other> m_others;
    void index();
    std::vector<DirMask> m_dirs;
    bool m_everyFile = false; // the mask "*.*"
    int m_everyFileIndex = -1;
};

// A name that is not hidden and that none of the globs matches, or nothing
// when they together match every such name. Decided from the patterns (a
// small automaton over every kind of character they tell apart), not by
// trying names; the name found is among the shortest.
std::optional<std::string> nameMatchingNone(const std::vector<const Glob*>& globs);

// The name as names are compared without regard to letter case: each
// character upper-cased on its own, as the old file systems did. A character
// whose upper case does not lead back to it stays itself, so the Kelvin sign
// is not "K" and the long s is not "s"; whole-text case folding would make
// them equal.
std::u32string foldName(std::string_view name);

// name with its letter case folded as masks fold it, in bytes again: UTF-8,
// each character folded on its own, a byte that is not UTF-8 kept as it is.
// Folding a path folds each of its components ("/" stays "/").
std::string foldedBytes(std::string_view name);

} // namespace Varnolt
