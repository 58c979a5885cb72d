// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temptree.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {
namespace {

void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

void MakeParents(const std::string& path) {
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '/') {
            const std::string p = path.substr(0, i);
            if (mkdir(p.c_str(), 0755) != 0 && errno != EEXIST)
                Fail("mkdir", p);
        }
    }
}

// Removes Name below the directory At, whatever the depth of the tree: each
// directory is entered through its parent's descriptor, never by its path.
void RemoveAt(int At, const char* Name) {
    struct stat st;
    if (fstatat(At, Name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        unlinkat(At, Name, 0);
        return;
    }
    // A directory that cannot be opened even so is left; its removal below
    // fails and says nothing, as a temporary tree's end must.
    if (fchmodat(At, Name, 0755, 0) != 0) {
    }
    const int fd = openat(At, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (DIR* d = fdopendir(fd)) {
            std::vector<std::string> names;
            while (dirent* e = readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..")
                    names.push_back(n);
            }
            for (const auto& n : names)
                RemoveAt(dirfd(d), n.c_str());
            closedir(d);
        } else {
            close(fd);
        }
    }
    unlinkat(At, Name, AT_REMOVEDIR);
}

void RemoveAll(const std::string& path) {
    RemoveAt(AT_FDCWD, path.c_str());
}

} // namespace

TempTree::TempTree() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/varnolt-test-XXXXXX";
    if (!mkdtemp(templ.data()))
        Fail("mkdtemp", templ);
    m_root = templ + "/";
}

TempTree::~TempTree() {
    RemoveAll(m_root.substr(0, m_root.size() - 1));
}

void TempTree::dir(const std::string& Rel) {
    const std::string p = path(Rel);
    MakeParents(p);
    if (mkdir(p.c_str(), 0755) != 0 && errno != EEXIST)
        Fail("mkdir", p);
}

void TempTree::file(const std::string& Rel, const std::string& Content) {
    const std::string p = path(Rel);
    MakeParents(p);
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f)
        Fail("create", p);
    std::fwrite(Content.data(), 1, Content.size(), f);
    std::fclose(f);
}

void TempTree::link(const std::string& Rel, const std::string& Target) {
    const std::string p = path(Rel);
    MakeParents(p);
    if (symlink(Target.c_str(), p.c_str()) != 0)
        Fail("symlink", p);
}

void TempTree::fifo(const std::string& Rel) {
    const std::string p = path(Rel);
    MakeParents(p);
    if (mkfifo(p.c_str(), 0644) != 0)
        Fail("mkfifo", p);
}

std::string TempTree::deep(const std::string& Rel, int Levels, const std::string& Name,
                           const std::vector<int>& FileLevels, const std::string& FileName) {
    dir(Rel);
    int fd = open(path(Rel).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        Fail("open", path(Rel));
    std::string where = path(Rel);
    for (int level = 1; level <= Levels; ++level) {
        if (mkdirat(fd, Name.c_str(), 0755) != 0)
            Fail("mkdirat", where + "/" + Name);
        const int next = openat(fd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        if (next < 0)
            Fail("openat", where + "/" + Name);
        fd = next;
        where += "/" + Name;
        for (int at : FileLevels) {
            if (at != level)
                continue;
            const int f = openat(fd, FileName.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (f < 0)
                Fail("create", where + "/" + FileName);
            close(f);
        }
    }
    close(fd);
    return where;
}

void TempTree::setMode(const std::string& Rel, unsigned Mode) {
    const std::string p = path(Rel);
    if (chmod(p.c_str(), Mode) != 0)
        Fail("chmod", p);
}

bool exists(const std::string& Path) {
    struct stat st;
    return lstat(Path.c_str(), &st) == 0;
}

namespace {
void SnapshotAt(const std::string& Path, const std::string& Rel,
                std::map<std::string, std::string>& Out) {
    struct stat st;
    if (lstat(Path.c_str(), &st) != 0)
        return;
    std::string facts = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec) + " ";
    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(static_cast<size_t>(st.st_size) + 1);
        const ssize_t n = readlink(Path.c_str(), target.data(), target.size());
        facts.append(target.data(), n > 0 ? static_cast<size_t>(n) : 0);
    } else if (S_ISREG(st.st_mode)) {
        if (FILE* f = std::fopen(Path.c_str(), "rb")) {
            char buf[65536];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
                facts.append(buf, n);
            std::fclose(f);
        }
    }
    Out[Rel] = facts;
    if (!S_ISDIR(st.st_mode))
        return;
    if (DIR* d = opendir(Path.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                SnapshotAt(Path + "/" + n, Rel.empty() ? n : Rel + "/" + n, Out);
        }
        closedir(d);
    }
}
} // namespace

std::map<std::string, std::string> snapshot(const std::string& Dir) {
    std::map<std::string, std::string> out;
    SnapshotAt(Dir, std::string(), out);
    return out;
}

int openDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

} // namespace testsupport
