// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs a check as a user whom file permissions bind. Tests that run as root
// would otherwise see every file and directory as writable: there the check
// runs in a child process that has become the user "nobody" (whatever it
// needs must then be reachable by others). The check's result is its exit
// code, 0 for success; a failed check explains itself on stderr.

#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

inline int runUnprivileged(const std::function<int()>& check) {
    if (geteuid() != 0)
        return check();
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const gid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(125);
        _exit(check());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace TestSupport
