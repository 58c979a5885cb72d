// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/gitrepo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace TestSupport {

namespace {
// The hash of the empty file, as every entry made here holds it.
const char* const kEmptyBlob = "e69de29bb2d1d6434b8b29ae5d6963f7d2c9c0b3";
// Picked instead of kEmptyBlob by addEntries when the repository reports the sha256 object format.
const char* const kEmptyBlob256 =
    "473a0f4c3be8a93681a267e3b1e9a7dcda1185436fe141f7749120a303721813";

// Pieces between separators: an empty text gives none, and a trailing separator adds no empty last
// piece, so "a\nb\n" gives {"a","b"} while "a\n\nb" gives {"a","","b"}.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find(separator, from);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return out;
}
} // namespace

std::string git(const std::string& dir, const std::vector<std::string>& arguments,
                const std::string& input, bool check, int* exitStatus) {
    // The -c settings give every commit an author and every new repository a branch name whatever
    // the environment holds; the caller's arguments follow them.
    std::vector<std::string> args = {"git",
                                     "-C",
                                     dir,
                                     "-c",
                                     "user.name=Test",
                                     "-c",
                                     "user.email=test@example.org",
                                     "-c",
                                     "init.defaultBranch=main",
                                     "-c",
                                     "advice.detachedHead=false"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // execvp takes a null-terminated array of mutable char pointers; these point into args, which
    // stays alive until the exec.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int in[2], out[2];
    // in carries the input to git's standard input, out carries git's standard output back.
    if (pipe(in) != 0 || pipe(out) != 0) {
        ADD_FAILURE() << "pipe: " << errno;
        return {};
    }
    const pid_t child = fork();
    // In the child the pipe ends become standard input and output. The spare copies are closed so
    // that git sees end of file once the writer closes, and the parent's read sees it once git
    // exits.
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        // Nothing of the machine's configuration, nor a repository the
        // test runs in.
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
        unsetenv("GIT_DIR");
        unsetenv("GIT_WORK_TREE");
        unsetenv("GIT_INDEX_FILE");
        execvp("git", argv.data());
        // 127 when git cannot be run at all, as a shell reports a command not found.
        _exit(127);
    }
    // The parent closes the ends it does not use; its own copy of out's write end would otherwise
    // keep read from ever returning 0.
    close(in[0]);
    close(out[1]);
    // The input is written beside the reading, so that neither side waits
    // on a full pipe.
    std::thread writer([fd = in[1], &input] {
        for (size_t done = 0; done < input.size();) {
            const ssize_t n = write(fd, input.data() + done, input.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        close(fd);
    });
    std::string output;
    char buf[65536];
    // Reads until end of file, retrying a read interrupted by a signal; any other error ends the
    // output early.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        output.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    // The writer must be joined before the thread object is destroyed, or the program terminates.
    writer.join();
    int status = 0;
    waitpid(child, &status, 0);
    // A git ended by a signal counts as exit status 128.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    if (exitStatus)
        *exitStatus = code;
    // The message lists only the caller's arguments, not the fixed -c options.
    if (check && code != 0) {
        std::string command;
        for (const std::string& a : arguments)
            command += " " + a;
        ADD_FAILURE() << "git" << command << " in " << dir << " failed with " << code;
    }
    return output;
}

GitRepo::GitRepo(const std::string& workTree, const std::string& gitDir,
                 const std::vector<std::string>& options)
    : m_workTree(workTree) {
    std::vector<std::string> args = {"init", "-q"};
    args.insert(args.end(), options.begin(), options.end());
    if (!gitDir.empty()) {
        // The folders above it must be there (a submodule's in .git/modules).
        std::filesystem::create_directories(std::filesystem::path(gitDir).parent_path());
        args.push_back("--separate-git-dir");
        args.push_back(gitDir);
    }
    // "--" keeps a work tree path that begins with "-" from being read as an option.
    args.push_back("--");
    args.push_back(workTree);
    // Run from "/" because the work tree need not exist yet; init creates it.
    git("/", args);
}

void GitRepo::track(const std::vector<std::string>& paths) const {
    // In batches: a long list would not fit in one command line.
    for (size_t from = 0; from < paths.size(); from += 1000) {
        std::vector<std::string> args = {"add", "-f", "--"};
        for (size_t i = from; i < paths.size() && i < from + 1000; ++i)
            args.push_back(paths[i]);
        run(args);
    }
}

void GitRepo::trackSubmodule(const std::string& path) const {
    addEntries({{path, 0160000, 0}});
}

void GitRepo::addEntries(const std::vector<Entry>& entries) const {
    // The object format decides both hash lengths below: 64 characters for sha256, 40 otherwise.
    const bool sha256 = run({"rev-parse", "--show-object-format"}) == "sha256\n";
    std::string input;
    for (const Entry& e : entries) {
        char mode[16];
        // Octal, as update-index reads it: 0100644 becomes "100644", 0160000 becomes "160000".
        std::snprintf(mode, sizeof mode, "%o", e.mode);
        // A submodule's commit need not exist; any hash does.
        const std::string hash = e.mode == 0160000 ? std::string(sha256 ? 64 : 40, '1')
                                                   : (sha256 ? kEmptyBlob256 : kEmptyBlob);
        // One "mode hash stage<TAB>path" record per entry, ended by a NUL to match -z, so a path
        // may hold a tab or newline.
        input += std::string(mode) + " " + hash + " " + std::to_string(e.stage) + "\t" + e.path;
        input += '\0';
    }
    // Stores the empty file as an object, so the hash the entries carry names something that
    // exists when the index is committed.
    run({"hash-object", "-w", "--stdin"}, std::string()); // the empty file, for a commit
    run({"update-index", "-z", "--index-info"}, input);
}

void GitRepo::commit() const {
    run({"commit", "-q", "--allow-empty", "--no-verify", "-m", "test"});
}

void GitRepo::addWorktree(const std::string& path) const {
    run({"worktree", "add", "-q", path});
}

void GitRepo::setConfig(const std::string& name, const std::string& value) const {
    run({"config", name, value});
}

std::string GitRepo::gitDir() const {
    // The path comes back with a newline, trimmed below.
    std::string dir = run({"rev-parse", "--absolute-git-dir"});
    while (!dir.empty() && dir.back() == '\n')
        dir.pop_back();
    return dir;
}

std::set<std::string> GitRepo::cleanWouldRemove() const {
    std::set<std::string> out;
    const std::string prefix = "Would remove ";
    // -n only reports, -d includes directories, -X limits it to ignored files.
    for (const std::string& line : split(run({"clean", "-ndX"}), '\n')) {
        if (line.rfind(prefix, 0) == 0) {
            // Git leaves the "/" off a directory inside one it enters for a
            // repository's sake.
            std::string path = line.substr(prefix.size());
            struct stat st;
            // lstat, so a symbolic link to a directory keeps no trailing slash.
            if (path.back() != '/' && ::lstat((m_workTree + "/" + path).c_str(), &st) == 0 &&
                S_ISDIR(st.st_mode))
                path += '/';
            out.insert(path);
        } else if (line.rfind("Would skip repository ", 0) != 0) {
            ADD_FAILURE() << "git clean said: " << line;
        }
    }
    return out;
}

std::set<std::string> GitRepo::trackedPaths() const {
    std::set<std::string> out;
    // -z ends each path with a NUL, so paths holding newlines stay whole, and split drops the
    // empty piece after the last NUL.
    for (const std::string& path : split(run({"ls-files", "-z"}), '\0'))
        out.insert(path);
    return out;
}

} // namespace TestSupport
