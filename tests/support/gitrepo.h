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

namespace TestSupport {

// Runs git with args (raw bytes each) in the directory dir, with input on
// its standard input; its standard output. A git that fails fails the test
// unless check is false; status receives its exit status.
std::string git(const std::string& dir, const std::vector<std::string>& args,
                const std::string& input = std::string(), bool check = true, int* status = nullptr);

class GitRepo {
public:
    // A repository whose work tree is workTree (made if missing). With
    // gitDir, the repository lives there and workTree gets a ".git" file
    // pointing to it, as for a separate git directory. options go to
    // "git init" ("--object-format=sha256").
    explicit GitRepo(const std::string& workTree, const std::string& gitDir = std::string(),
                     const std::vector<std::string>& options = {});

    const std::string& workTree() const { return m_workTree; }
    // git with args in the work tree.
    std::string run(const std::vector<std::string>& args, const std::string& input = std::string(),
                    bool check = true) const {
        return git(m_workTree, args, input, check);
    }

    // Puts the files (relative to the work tree, already there) in the
    // index, ignored or not.
    void track(const std::vector<std::string>& paths) const;
    // A submodule's entry in this index: path, a directory, as a commit.
    void trackSubmodule(const std::string& path) const;
    // Entries put straight in the index ("git update-index --index-info"):
    // each path, with a mode and a stage, of the empty file; they need not
    // be in the work tree.
    struct Entry {
        std::string path;
        unsigned mode = 0100644;
        int stage = 0;
    };
    void addEntries(const std::vector<Entry>& entries) const;
    // Commits the index as it is, on the current branch.
    void commit() const;
    // A linked work tree at path, checked out from HEAD: it has a ".git" file
    // pointing into this repository and an index of its own.
    void addWorktree(const std::string& path) const;
    void setConfig(const std::string& name, const std::string& value) const;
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

} // namespace TestSupport
