// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/vcsrecords.h"

#include "uniquefd.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace Varnolt {

bool isVersionControlRecord(std::string_view Name) {
    static constexpr std::string_view kNames[] = {".git", ".hg", ".svn", ".bzr"};
    const auto sameIgnoringCase = [Name](std::string_view Record) {
        return Name.size() == Record.size() &&
               std::equal(Name.begin(), Name.end(), Record.begin(), [](char A, char B) {
                   return (A >= 'A' && A <= 'Z' ? static_cast<char>(A - 'A' + 'a') : A) == B;
               });
    };
    return Name.size() >= 3 && Name[0] == '.' &&
           std::any_of(std::begin(kNames), std::end(kNames), sameIgnoringCase);
}

bool isGitName(std::string_view Name) {
    return Name.size() == 4 && Name[0] == '.' && (Name[1] | 0x20) == 'g' &&
           (Name[2] | 0x20) == 'i' && (Name[3] | 0x20) == 't';
}

bool inVersionControlRecord(std::string_view Path) {
    while (!Path.empty()) {
        const size_t slash = Path.find('/');
        if (isVersionControlRecord(Path.substr(0, slash)))
            return true;
        if (slash == std::string_view::npos)
            break;
        Path.remove_prefix(slash + 1);
    }
    return false;
}

bool isGitFolder(int Fd) {
    struct stat st;
    return fstatat(Fd, "HEAD", &st, 0) == 0 && !S_ISDIR(st.st_mode) &&
           fstatat(Fd, "refs", &st, 0) == 0 && S_ISDIR(st.st_mode) &&
           fstatat(Fd, "objects", &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool inRecordsAt(const std::string& Path) {
    if (inVersionControlRecord(Path))
        return true;
    for (size_t end = Path.size(); end > 0 && end != std::string::npos;
         end = Path.rfind('/', end - 1)) {
        const UniqueFd fd(::open(Path.substr(0, end).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (fd.isValid() && isGitFolder(fd.get()))
            return true;
    }
    return false;
}

} // namespace Varnolt
