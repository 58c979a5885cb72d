// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Git repositories made for a test with libgit2 (never the git program):
// a work tree in a temporary tree, files put in its index, and the
// repository's own view of what it ignores, to check a walk against.

#include <git2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace testsupport {

class GitRepo {
public:
    // A repository whose work tree is WorkTree (made if missing). With
    // GitDir, the repository lives there and WorkTree gets a ".git" file
    // pointing to it, as for a submodule or a separate git directory.
    explicit GitRepo(const std::string& WorkTree, const std::string& GitDir = std::string())
        : m_workTree(WorkTree) {
        git_libgit2_init();
        git_repository_init_options o = GIT_REPOSITORY_INIT_OPTIONS_INIT;
        o.flags = GIT_REPOSITORY_INIT_MKPATH;
        o.workdir_path = WorkTree.c_str();
        const std::string at = GitDir.empty() ? WorkTree + "/.git" : GitDir;
        EXPECT_EQ(git_repository_init_ext(&m_repo, at.c_str(), &o), 0) << lastError();
    }
    ~GitRepo() {
        git_repository_free(m_repo);
        git_libgit2_shutdown();
    }
    GitRepo(const GitRepo&) = delete;
    GitRepo& operator=(const GitRepo&) = delete;

    // Puts the files (relative to the work tree, already there) in the index.
    void track(const std::vector<std::string>& Paths) {
        git_index* index = nullptr;
        ASSERT_EQ(git_repository_index(&index, m_repo), 0) << lastError();
        ASSERT_EQ(git_index_read(index, 1), 0) << lastError();
        for (const std::string& p : Paths)
            EXPECT_EQ(git_index_add_bypath(index, p.c_str()), 0) << p << ": " << lastError();
        EXPECT_EQ(git_index_write(index), 0) << lastError();
        git_index_free(index);
    }
    // A submodule's entry in this index: Path, a directory, as a commit.
    void trackSubmodule(const std::string& Path) {
        git_index* index = nullptr;
        ASSERT_EQ(git_repository_index(&index, m_repo), 0);
        git_index_entry e{};
        e.mode = GIT_FILEMODE_COMMIT;
        e.path = Path.c_str();
        git_oid_fromstr(&e.id, "1234567890123456789012345678901234567890");
        EXPECT_EQ(git_index_add(index, &e), 0) << lastError();
        EXPECT_EQ(git_index_write(index), 0) << lastError();
        git_index_free(index);
    }
    // Commits the index as it is, on the current branch.
    void commit() {
        git_index* index = nullptr;
        ASSERT_EQ(git_repository_index(&index, m_repo), 0);
        git_oid tree{}, commit{};
        ASSERT_EQ(git_index_write_tree(&tree, index), 0) << lastError();
        git_index_free(index);
        git_tree* t = nullptr;
        ASSERT_EQ(git_tree_lookup(&t, m_repo, &tree), 0);
        git_signature* who = nullptr;
        git_signature_new(&who, "Test", "test@example.org", 0, 0);
        EXPECT_EQ(git_commit_create_v(&commit, m_repo, "HEAD", who, who, nullptr, "test", t, 0), 0)
            << lastError();
        git_signature_free(who);
        git_tree_free(t);
    }
    // A linked work tree named Name at Path, checked out from HEAD: it has
    // a ".git" file pointing into this repository and an index of its own.
    void addWorktree(const std::string& Name, const std::string& Path) {
        git_worktree* wt = nullptr;
        EXPECT_EQ(git_worktree_add(&wt, m_repo, Name.c_str(), Path.c_str(), nullptr), 0)
            << lastError();
        git_worktree_free(wt);
    }
    void setConfig(const char* Name, const std::string& Value) {
        git_config* c = nullptr;
        ASSERT_EQ(git_repository_config(&c, m_repo), 0);
        EXPECT_EQ(git_config_set_string(c, Name, Value.c_str()), 0) << lastError();
        git_config_free(c);
    }
    std::string gitDir() const { return git_repository_path(m_repo); }

    // What "git clean -ndX" in the work tree would remove, relative to it
    // (directories as "dir/"): the reference a listing of what Git ignores
    // is held to. The git program is run here, by the test only.
    std::set<std::string> cleanWouldRemove() const {
        std::set<std::string> out;
        const std::string command = "git -C '" + m_workTree + "' clean -ndX 2>&1";
        FILE* p = popen(command.c_str(), "r");
        if (!p) {
            ADD_FAILURE() << "cannot run git";
            return out;
        }
        char line[4096];
        const std::string prefix = "Would remove ";
        while (std::fgets(line, sizeof line, p)) {
            std::string l = line;
            if (!l.empty() && l.back() == '\n')
                l.pop_back();
            if (l.rfind(prefix, 0) == 0) {
                // Git leaves the "/" off a directory inside one it enters
                // for a repository's sake.
                std::string path = l.substr(prefix.size());
                struct stat st;
                if (path.back() != '/' && ::lstat((m_workTree + "/" + path).c_str(), &st) == 0 &&
                    S_ISDIR(st.st_mode))
                    path += '/';
                out.insert(path);
            } else if (l.rfind("Would skip repository ", 0) != 0 &&
                       // an ignore file it will not read through a link
                       l.rfind("warning: unable to access ", 0) != 0) {
                ADD_FAILURE() << "git clean said: " << l;
            }
        }
        EXPECT_EQ(pclose(p), 0) << "git clean failed";
        return out;
    }

    static std::string lastError() {
        const git_error* e = git_error_last();
        return e && e->message ? e->message : "";
    }

private:
    std::string m_workTree;
    git_repository* m_repo = nullptr;
};

} // namespace testsupport
