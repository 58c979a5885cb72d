// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs a check with a file system of its own: a fresh tmpfs mounted on a
// directory of a temporary tree, seen only by a child process in a mount
// namespace of its own (a user namespace too where the test is not run by
// root). Whatever the check writes at that file system's top, a trash
// included, goes with the child: nothing lands on a real file system's top
// directory. The check's result is its exit code, 0 for success; it
// explains a failure on stderr. kNoOwnFileSystem comes back where the
// system allows no such namespace (a test then skips).

#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

constexpr int kNoOwnFileSystem = 77;

namespace Detail {
inline bool writeText(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}
} // namespace Detail

inline int runOnOwnFileSystem(const std::string& mountPoint, const std::function<int()>& check) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (uid == 0) {
            if (unshare(CLONE_NEWNS) != 0)
                _exit(kNoOwnFileSystem);
        } else {
            // The same user inside, so that files keep their owner.
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
                !Detail::writeText("/proc/self/setgroups", "deny") ||
                !Detail::writeText("/proc/self/uid_map",
                                   std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
                !Detail::writeText("/proc/self/gid_map",
                                   std::to_string(gid) + " " + std::to_string(gid) + " 1"))
                _exit(kNoOwnFileSystem);
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("varnolt-test", mountPoint.c_str(), "tmpfs", 0, "mode=0755") != 0)
            _exit(kNoOwnFileSystem);
        _exit(check());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace TestSupport
