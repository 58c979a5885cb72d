// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Git's ignore rules, read as Git reads them, so that a walk can tell what a
// repository ignores without asking Git name by name.
//
// A file of rules (.gitignore, $GIT_DIR/info/exclude, core.excludesFile) is
// one pattern a line: blank lines and lines starting with "#" say nothing,
// trailing blanks are dropped unless escaped, "!" re-includes what an
// earlier rule excluded, a trailing "/" matches directories only, and a
// pattern with a "/" elsewhere is matched against the path below the
// file's directory (else against the name alone). Patterns are wildmatch
// patterns: "*" and "?" never match "/", "**" between slashes matches any
// number of directories, sets may hold [:classes:].
//
// The last rule that matches decides; rules of a deeper .gitignore come
// before those of the directories above it, which come before info/exclude,
// which comes before core.excludesFile. Whatever is below an ignored
// directory is ignored too (a walk never re-includes it).

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Varnolt {

// Whether text matches the wildmatch pattern with "/" as a separator;
// foldCase compares ASCII letters without case (core.ignoreCase). Any
// pattern takes time polynomial in the lengths; a match that cancel stops
// part way fails.
bool wildmatch(std::string_view pattern, std::string_view text, bool foldCase = false,
               const std::atomic<bool>* cancel = nullptr);

// The text of the ignore file name (relative to dirFd, or absolute) into
// text. A file that is not there, and a link where links are not followed,
// hold no rules; anything else that cannot be read (no permission, a FIFO
// or a device, more than 100 MiB, as Git refuses too) is the error
// returned, and what it ignores is not known. Git follows a link to its
// repository-wide files (a dotfiles folder often links them into place)
// but never to a .gitignore in the work tree.
std::error_code readIgnoreFile(int dirFd, const char* name, bool followLink, std::string& text);

// One file of rules, parsed.
class IgnoreRules {
public:
    // base: the directory the rules apply below, relative to the work tree
    // ("" for its top and for the repository-wide files).
    IgnoreRules(std::string_view text, std::string base);

    enum class Verdict { None, Ignored, Included };
    // The last rule that matches path (relative to the work tree; name is
    // its last component), or None.
    Verdict match(std::string_view path, std::string_view name, bool isDir, bool foldCase,
                  const std::atomic<bool>* cancel = nullptr) const;
    bool isEmpty() const { return m_rules.empty(); }
    // A line longer than kMaxRule bytes, which is not used: what the file
    // decides is then not known.
    bool hasTooLongRule() const { return m_tooLong; }
    static constexpr size_t kMaxRule = 4096;
    const std::string& base() const { return m_base; }

private:
    struct Rule {
        std::string pattern;
        bool negated = false, dirOnly = false, nameOnly = false;
        // "*.o" and the like: the name ends in suffix (no other wildcard).
        bool suffixOnly = false;
        bool literal = false;
    };
    std::string m_base;
    std::vector<Rule> m_rules;
    bool m_tooLong = false;
};

// The rules in force in one directory of a work tree: its own .gitignore
// on top of those of the directories above it, down to the repository-wide
// files. Shared by every directory below it that adds none.
class IgnoreStack {
public:
    // The repository-wide rules (core.excludesFile, then info/exclude, the
    // later taking precedence).
    static std::shared_ptr<const IgnoreStack> root(std::vector<IgnoreRules> repositoryWide,
                                                   bool foldCase);
    // These rules (a .gitignore) on top of below.
    static std::shared_ptr<const IgnoreStack> push(std::shared_ptr<const IgnoreStack> below,
                                                   IgnoreRules rules);

    // Whether path (relative to the work tree, its last component name) is
    // ignored by the rules themselves; what is below an ignored directory
    // is the caller's to know. A match that cancel stops part way fails.
    bool ignores(std::string_view path, std::string_view name, bool isDir,
                 const std::atomic<bool>* cancel = nullptr) const;

private:
    std::shared_ptr<const IgnoreStack> m_below;
    std::vector<IgnoreRules> m_rules; // the highest precedence last
    bool m_foldCase = false;
};

} // namespace Varnolt
