// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Git's configuration files, read as Git reads them, for the few settings
// a search needs (a repository's format and extensions, core.bare,
// core.worktree, core.ignoreCase, core.excludesFile). Every file is read
// through readWholeFile: a FIFO, a device or a file of more than 100 MiB in
// a configuration file's place is refused, never waited on.
//
// The syntax is Git's: "[section]" and "[section "subsection"]" headers
// (and the older "[section.subsection]"), "key = value" lines, a key alone
// for true, values quoted in part or whole with \" \\ \n \t \b escapes, a
// "\" at a line's end going on with the next line, "#" and ";" comments.
// Section and key names ignore letter case; subsections do not.
// "include.path" and "includeIf.<condition>.path" read another file in
// place (a relative path from the including file's folder, "~/" from the
// home folder, at most ten deep), where the condition is "gitdir:",
// "gitdir/i:" or "onbranch:"; a "hasconfig:" condition is taken as not
// met. Every file read and every setting kept counts against the
// repository's budget (gitbudget.h).

#include "git/gitbudget.h"
#include "git/gitindex.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Varnolt {

class GitConfig {
public:
    // What includeIf conditions are judged against: the repository's git
    // directory (no trailing "/") and the branch HEAD names ("" when it
    // names none).
    struct Context {
        std::string gitDir;
        std::string branch;
        // What "~/" stands for in the files' paths.
        std::string home;
    };

    // budget: what reading may cost, shared with the repository's other
    // readers; without one, a budget of its own.
    explicit GitConfig(GitBudget* budget = nullptr);

    // Adds the settings of the file at path after those already read (the
    // later a setting, the more it counts). A file that does not exist adds
    // nothing; one that cannot be read or parsed sets problem (its detail
    // names the file).
    void addFile(const std::string& path, const Context& where, RecordsProblem& problem);
    // Adds the settings of text, as the file at path would hold them.
    void addText(std::string_view text, const std::string& path, const Context& where,
                 RecordsProblem& problem);

    // The last value of name ("core.excludesFile", "extensions.objectFormat";
    // section and key in any letter case); a key given without "=" reads as
    // "" here (boolean() tells it is true).
    std::optional<std::string> value(std::string_view name) const;
    // The last value of name as a boolean (true, yes, on, a number other
    // than 0, or the key alone; false, no, off, 0, or empty); nullopt when it
    // is not set or is no boolean.
    std::optional<bool> boolean(std::string_view name) const;
    // The last value of name as a whole number; nullopt when not set or no
    // number.
    std::optional<long long> integer(std::string_view name) const;
    // Every key of the section section ("extensions"), lower case, once each.
    std::vector<std::string> keysOf(std::string_view section) const;

private:
    void add(std::string_view text, const std::string& path, const Context& where, int depth,
             RecordsProblem& problem);
    void include(const std::string& value, const std::string& from, const Context& where, int depth,
                 RecordsProblem& problem);

    struct Entry {
        std::string name; // "section.subsection.key", section and key lower case
        std::string value;
        bool bare = false; // a key without "=": true
    };
    std::vector<Entry> m_entries;
    std::shared_ptr<GitBudget> m_ownBudget;
    GitBudget* m_budget;
};

// The variables that decide which files Git's configuration is read from
// and which repository GIT_DIR names. A run reads them once, on the thread
// that starts it: its walk threads read this copy, never the process's
// environment, which getenv cannot read safely while another thread
// changes it; and one run sees one environment from start to end.
struct GitEnvironment {
    std::string home;
    std::string xdgConfigHome;
    std::string gitDir;
    std::string gitWorkTree;
    std::string configNoSystem;
    std::string configSystem;
    std::string configGlobal;

    // The process's environment now, through Qt's guarded access.
    static GitEnvironment current();
};

// "~/x" with the home folder home; other paths as they are.
std::string expandHome(const std::string& path, const std::string& home);

} // namespace Varnolt
