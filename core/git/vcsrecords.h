// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The folders version control keeps its own records in: ".git" (a folder,
// or the file a linked work tree or a submodule has in its place), ".hg",
// ".svn" and ".bzr", in any letter case (a file system that ignores case
// finds them so); and, whatever its name, a Git repository's own folder
// (a bare repository, or one kept apart from its work tree), which Git
// tells by the HEAD, objects/ and refs/ it holds. Whatever mask or file
// type asks, none of them is ever listed, entered, taken whole or deleted,
// and a folder that holds one anywhere inside is never taken whole.

#include <string>
#include <string_view>

namespace Varnolt {

bool isVersionControlRecord(std::string_view Name);
// Whether Name is ".git" in any letter case.
bool isGitName(std::string_view Name);
// Whether a component of Path ("/"-separated, absolute or not) is one.
bool inVersionControlRecord(std::string_view Path);

// Tells from a directory's entries, as they are read, whether it is a Git
// repository's own folder.
class GitFolderSigns {
public:
    // One entry: a directory, or anything else (a link counts as either,
    // as Git follows it).
    void note(std::string_view Name, bool Directory, bool Link) {
        if (Name.size() == 4 && Name == "HEAD")
            m_head = m_head || !Directory || Link;
        else if (Name.size() == 4 && Name == "refs")
            m_refs = m_refs || Directory || Link;
        else if (Name.size() == 7 && Name == "objects")
            m_objects = m_objects || Directory || Link;
    }
    bool isGitFolder() const { return m_head && m_refs && m_objects; }

private:
    bool m_head = false, m_refs = false, m_objects = false;
};

// Whether the directory open on Fd is a Git repository's own folder.
bool isGitFolder(int Fd);
// Whether the directory at Path (absolute, resolved), or one above it, is
// version control's records: by name, or a Git repository's own folder.
bool inRecordsAt(const std::string& Path);

} // namespace Varnolt
