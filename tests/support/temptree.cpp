// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temptree.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace TestSupport {
namespace {

// Reads errno when called, so it must follow the failing call before anything else can change
// errno.
void fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// Starts at 1 so a leading "/" never asks for an empty directory. Each prefix ending before a "/"
// is made, and ones that already exist are accepted.
void makeParents(const std::string& path) {
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '/') {
            const std::string p = path.substr(0, i);
            if (mkdir(p.c_str(), 0755) != 0 && errno != EEXIST)
                fail("mkdir", p);
        }
    }
}

// Removes name below the directory at, whatever the depth of the tree: each
// directory is entered through its parent's descriptor, never by its path.
void removeAt(int at, const char* name) {
    struct stat st;
    // Links are not followed, so a link to a directory is unlinked itself and its target is left
    // alone.
    if (fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        unlinkat(at, name, 0);
        return;
    }
    // A directory that cannot be opened even so is left; its removal below
    // fails and says nothing, as a temporary tree's end must.
    if (fchmodat(at, name, 0755, 0) != 0) {
    }
    // Makes a directory a test left without read or search permission listable again, so its
    // contents can be removed.
    const int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (DIR* d = fdopendir(fd)) {
            // Names are gathered before any removal, so readdir never walks a directory that is
            // changing under it.
            std::vector<std::string> names;
            while (dirent* e = readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..")
                    names.push_back(n);
            }
            for (const auto& n : names)
                removeAt(dirfd(d), n.c_str());
            closedir(d);
        } else {
            close(fd);
        }
    }
    unlinkat(at, name, AT_REMOVEDIR);
}

void removeAll(const std::string& path) {
    removeAt(AT_FDCWD, path.c_str());
}

} // namespace

TempTree::TempTree() {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp fills in the Xs in place, which is why
    // the string's own buffer is passed.
    std::string templ = std::string(base && *base ? base : "/tmp") + "/varnolt-test-XXXXXX";
    if (!mkdtemp(templ.data()))
        fail("mkdtemp", templ);
    m_root = templ + "/";
}

TempTree::~TempTree() {
    // The root is passed without its trailing "/", as a plain name for removeAt.
    removeAll(m_root.substr(0, m_root.size() - 1));
}

void TempTree::dir(const std::string& rel) {
    const std::string p = path(rel);
    makeParents(p);
    // An existing entry is accepted, so dir can be called for a folder that file already made.
    if (mkdir(p.c_str(), 0755) != 0 && errno != EEXIST)
        fail("mkdir", p);
}

void TempTree::file(const std::string& rel, const std::string& content) {
    const std::string p = path(rel);
    makeParents(p);
    // An existing file at rel is truncated and rewritten.
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f)
        fail("create", p);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

void TempTree::link(const std::string& rel, const std::string& target) {
    const std::string p = path(rel);
    makeParents(p);
    // The target is stored as given, relative or absolute; it need not exist.
    if (symlink(target.c_str(), p.c_str()) != 0)
        fail("symlink", p);
}

void TempTree::fifo(const std::string& rel) {
    const std::string p = path(rel);
    makeParents(p);
    if (mkfifo(p.c_str(), 0644) != 0)
        fail("mkfifo", p);
}

std::string TempTree::deep(const std::string& rel, int levels, const std::string& name,
                           const std::vector<int>& fileLevels, const std::string& fileName) {
    dir(rel);
    // Each level is entered through the previous level's descriptor. No system call is ever handed
    // the whole path, which may be longer than the system allows. where serves only messages and
    // the return value.
    int fd = open(path(rel).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail("open", path(rel));
    std::string where = path(rel);
    for (int level = 1; level <= levels; ++level) {
        if (mkdirat(fd, name.c_str(), 0755) != 0)
            fail("mkdirat", where + "/" + name);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        if (next < 0)
            fail("openat", where + "/" + name);
        fd = next;
        where += "/" + name;
        // A level listed twice only reopens the same file, since there is no O_TRUNC. Levels
        // outside 1..levels never match.
        for (int at : fileLevels) {
            if (at != level)
                continue;
            const int f = openat(fd, fileName.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (f < 0)
                fail("create", where + "/" + fileName);
            close(f);
        }
    }
    close(fd);
    return where;
}

void TempTree::setMode(const std::string& rel, unsigned mode) {
    const std::string p = path(rel);
    if (chmod(p.c_str(), mode) != 0)
        fail("chmod", p);
}

void TempTree::setTime(const std::string& rel, std::int64_t seconds) {
    const std::string p = path(rel);
    // Access and modification times are both set to the same whole second.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    if (utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        fail("utimensat", p);
}

std::string readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void writeAll(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

namespace {
void snapshotAt(const std::string& path, const std::string& rel,
                std::map<std::string, std::string>& out) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    // Mode, then modification time down to the nanosecond, then contents. Any change to one of
    // these makes the entries differ.
    std::string facts = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec) + " ";
    if (S_ISLNK(st.st_mode)) {
        // readlink does not add a terminator, so the buffer gets one spare byte and only the n
        // bytes returned are appended.
        std::vector<char> target(static_cast<size_t>(st.st_size) + 1);
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        facts.append(target.data(), n > 0 ? static_cast<size_t>(n) : 0);
    } else if (S_ISREG(st.st_mode)) {
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[65536];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
                facts.append(buf, n);
            std::fclose(f);
        }
    }
    // The root itself is stored under the empty path. Entries below it are keyed "a", "a/b" and so
    // on.
    out[rel] = facts;
    if (!S_ISDIR(st.st_mode))
        return;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                snapshotAt(path + "/" + n, rel.empty() ? n : rel + "/" + n, out);
        }
        closedir(d);
    }
}
} // namespace

std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    snapshotAt(dir, std::string(), out);
    return out;
}

// The count also holds ".", ".." and the descriptor opendir itself uses. It means something only
// when compared with another call's count.
int openDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

} // namespace TestSupport
