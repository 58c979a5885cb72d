// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Git repositories made for a test with the git program, as their users
// make them: a work tree in a temporary tree, files put in its index, and
// Git's own verdicts (what "git clean -ndX" would remove, what the index
// tracks) to hold the program to. Git runs without the system's and the
// user's configuration, so that nothing of the machine's changes a test.

#include <set>
#include <string>
#include <vector>

namespace testsupport {

// Runs git with Args (raw bytes each) in the directory Dir, with Input on
// its standard input; its standard output. A git that fails fails the test
// unless Check is false; Status receives its exit status.
std::string git(const std::string& Dir, const std::vector<std::string>& Args,
                const std::string& Input = std::string(), bool Check = true, int* Status = nullptr);

class GitRepo {
public:
    // A repository whose work tree is WorkTree (made if missing). With
    // GitDir, the repository lives there and WorkTree gets a ".git" file
    // pointing to it, as for a separate git directory. Options go to
    // "git init" ("--object-format=sha256").
    explicit GitRepo(const std::string& WorkTree, const std::string& GitDir = std::string(),
                     const std::vector<std::string>& Options = {});

    const std::string& workTree() const { return m_workTree; }
    // git with Args in the work tree.
    std::string run(const std::vector<std::string>& Args, const std::string& Input = std::string(),
                    bool Check = true) const {
        return git(m_workTree, Args, Input, Check);
    }

    // Puts the files (relative to the work tree, already there) in the
    // index, ignored or not.
    void track(const std::vector<std::string>& Paths) const;
    // A submodule's entry in this index: Path, a directory, as a commit.
    void trackSubmodule(const std::string& Path) const;
    // Entries put straight in the index ("git update-index --index-info"):
    // each path, with a mode and a stage, of the empty file; they need not
    // be in the work tree.
    struct Entry {
        std::string path;
        unsigned mode = 0100644;
        int stage = 0;
    };
    void addEntries(const std::vector<Entry>& Entries) const;
    // Commits the index as it is, on the current branch.
    void commit() const;
    // A linked work tree at Path, checked out from HEAD: it has a ".git" file
    // pointing into this repository and an index of its own.
    void addWorktree(const std::string& Path) const;
    void setConfig(const std::string& Name, const std::string& Value) const;
    // The repository's own folder, absolute, without a trailing "/".
    std::string gitDir() const;

    // What "git clean -ndX" in the work tree would remove, relative to it
    // (directories as "dir/"): the reference a listing of what Git ignores
    // is held to.
    std::set<std::string> cleanWouldRemove() const;
    // Every path the index tracks, as "git ls-files" lists them (a sparse
    // index expanded to the files below its directory entries).
    std::set<std::string> trackedPaths() const;

private:
    std::string m_workTree;
};

} // namespace testsupport
