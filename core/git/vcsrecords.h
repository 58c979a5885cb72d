// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The folders version control keeps its own records in: ".git" (a folder,
// or the file a linked work tree or a submodule has in its place), ".hg",
// ".svn", ".bzr", ".jj", ".sl", ".pijul" and "_darcs", and Fossil's
// check-out database (".fslckout" or "_FOSSIL_", a file), in any letter
// case (a file system that ignores case
// finds them so); and, whatever its name, a Git repository's own folder
// (a bare repository, or one kept apart from its work tree), which Git
// tells by the HEAD, objects/ and refs/ it holds. Whatever mask or file
// type asks, none of them is ever listed, entered, taken whole or deleted,
// and a folder that holds one anywhere inside is never taken whole.

#include <string>
#include <string_view>
#include <vector>

namespace Varnolt {

// The systems whose records are known by name.
enum class VersionSystem {
    Git,
    Mercurial,
    Subversion,
    Fossil,
    Jujutsu,
    Sapling,
    Bazaar,
    Darcs,
    Pijul
};
// Its name as its makers write it ("Mercurial"); names are not translated.
const char* versionSystemName(VersionSystem system);
// The systems whose records are in the directory open on fd, each once,
// by the records' names as each system writes them, Git first.
std::vector<VersionSystem> systemsIn(int fd);
// The name system's records have in the directory open on fd (".hg";
// Fossil's under either of its names), or "" when it holds none.
std::string recordsNameIn(int fd, VersionSystem system);
// Whether the directory name in the directory open on fd holds records of
// any of them (of one that cannot be looked at: it may).
bool holdsRecords(int fd, std::string_view name);

bool isVersionControlRecord(std::string_view name);
// Whether name is ".git" in any letter case.
bool isGitName(std::string_view name);
// Whether a component of path ("/"-separated, absolute or not) is one.
bool inVersionControlRecord(std::string_view path);

// Tells from a directory's entries, as they are read, whether it is a Git
// repository's own folder.
class GitFolderSigns {
public:
    // One entry: a directory, or anything else (a link counts as either,
    // as Git follows it).
    void note(std::string_view name, bool directory, bool link) {
        if (name.size() == 4 && name == "HEAD")
            m_head = m_head || !directory || link;
        else if (name.size() == 4 && name == "refs")
            m_refs = m_refs || directory || link;
        else if (name.size() == 7 && name == "objects")
            m_objects = m_objects || directory || link;
    }
    bool isGitFolder() const { return m_head && m_refs && m_objects; }

private:
    bool m_head = false, m_refs = false, m_objects = false;
};

// Tells from a directory's entries, as they are read, whether it holds a
// repository: version control's records by name, or the signs of a Git
// repository's own folder. Such a directory is never taken whole, neither
// summed up by the walk nor removed or moved to the trash whole.
class RepositorySigns {
public:
    // One entry (as GitFolderSigns::note); false once the entries show
    // version control's records: nothing more needs reading to tell.
    bool note(std::string_view name, bool directory, bool link) {
        if (isVersionControlRecord(name)) {
            m_records = name;
            return false;
        }
        m_git.note(name, directory, link);
        return true;
    }
    bool holdsRepository() const { return !m_records.empty() || m_git.isGitFolder(); }
    // The records' name met ("" for a Git repository's own folder).
    const std::string& records() const { return m_records; }

private:
    GitFolderSigns m_git;
    std::string m_records;
};

// Whether the directory open on fd is a Git repository's own folder.
bool isGitFolder(int fd);
// Whether the directory at path (absolute, resolved), or one above it, is
// version control's records: by name, or a Git repository's own folder.
bool inRecordsAt(const std::string& path);

} // namespace Varnolt
