// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/vcsrecords.h"

#include "uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Varnolt {

// name is matched whole against the table, not by prefix: ".gitignore" and ".hg2" are not records.
bool isVersionControlRecord(std::string_view name) {
    // Git, Mercurial, Subversion, Bazaar, Jujutsu, Sapling, Pijul, Darcs,
    // and Fossil's check-out database (a file) under both its names.
    static constexpr std::string_view kNames[] = {
        ".git", ".hg", ".svn", ".bzr", ".jj", ".sl", ".pijul", "_darcs", ".fslckout", "_fossil_"};
    const auto sameIgnoringCase = [name](std::string_view record) {
        return name.size() == record.size() &&
               std::equal(name.begin(), name.end(), record.begin(), [](char a, char b) {
                   // Only name's letters are folded, and only ASCII A to Z; the table is all
                   // lowercase, so ".HG" and "_FOSSIL_" match.
                   return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
               });
    };
    // Every entry is at least three bytes and begins with '.' or '_', so this check turns most
    // names away before the table is scanned.
    return name.size() >= 3 && (name[0] == '.' || name[0] == '_') &&
           std::any_of(std::begin(kNames), std::end(kNames), sameIgnoringCase);
}

namespace {
// The table's order matters: Git first makes systemsIn list Git first, and ".fslckout" before
// "_FOSSIL_" makes recordsNameIn prefer it.
struct RecordsName {
    const char* name;
    VersionSystem system;
};
// Each system's records as it names them; Fossil's check-out database has
// two names.
constexpr RecordsName kRecordsNames[] = {
    {".git", VersionSystem::Git},        {".hg", VersionSystem::Mercurial},
    {".svn", VersionSystem::Subversion}, {".fslckout", VersionSystem::Fossil},
    {"_FOSSIL_", VersionSystem::Fossil}, {".jj", VersionSystem::Jujutsu},
    {".sl", VersionSystem::Sapling},     {".bzr", VersionSystem::Bazaar},
    {"_darcs", VersionSystem::Darcs},    {".pijul", VersionSystem::Pijul}};
} // namespace

const char* versionSystemName(VersionSystem system) {
    switch (system) {
    case VersionSystem::Git:
        return "Git";
    case VersionSystem::Mercurial:
        return "Mercurial";
    case VersionSystem::Subversion:
        return "Subversion";
    case VersionSystem::Fossil:
        return "Fossil";
    case VersionSystem::Jujutsu:
        return "Jujutsu";
    case VersionSystem::Sapling:
        return "Sapling";
    case VersionSystem::Bazaar:
        return "Bazaar";
    case VersionSystem::Darcs:
        return "Darcs";
    case VersionSystem::Pijul:
        return "Pijul";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

// Names are looked up exactly as written, and a link by that name counts without being followed;
// the find keeps Fossil once when both its names are present.
std::vector<VersionSystem> systemsIn(int fd) {
    std::vector<VersionSystem> out;
    for (const RecordsName& records : kRecordsNames)
        if (::faccessat(fd, records.name, F_OK, AT_SYMLINK_NOFOLLOW) == 0 &&
            std::find(out.begin(), out.end(), records.system) == out.end())
            out.push_back(records.system);
    return out;
}

// The first name in table order that exists is returned.
std::string recordsNameIn(int fd, VersionSystem system) {
    for (const RecordsName& records : kRecordsNames)
        if (records.system == system &&
            ::faccessat(fd, records.name, F_OK, AT_SYMLINK_NOFOLLOW) == 0)
            return records.name;
    return std::string();
}

// The folder is opened without following a link. A missing entry, a non-directory or a link
// (ENOENT, ENOTDIR, ELOOP) holds none; any other failure, such as EACCES, answers true, as it may.
bool holdsRecords(int fd, std::string_view name) {
    const UniqueFd dir(
        ::openat(fd, std::string(name).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.isValid())
        return errno != ENOENT && errno != ENOTDIR && errno != ELOOP;
    return !systemsIn(dir.get()).empty();
}

// OR with 0x20 turns ASCII capitals to lowercase, so ".GIT" and ".Git" match.
bool isGitName(std::string_view name) {
    return name.size() == 4 && name[0] == '.' && (name[1] | 0x20) == 'g' &&
           (name[2] | 0x20) == 'i' && (name[3] | 0x20) == 't';
}

// Each component is tried in turn: "a/.git/config" is true at ".git". Empty components, as before
// a leading "/", are too short to match.
bool inVersionControlRecord(std::string_view path) {
    while (!path.empty()) {
        const size_t slash = path.find('/');
        if (isVersionControlRecord(path.substr(0, slash)))
            return true;
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return false;
}

// HEAD must be something other than a directory, refs and objects directories; flags 0 follow
// links, as GitFolderSigns counts a link as either.
bool isGitFolder(int fd) {
    struct stat st;
    return fstatat(fd, "HEAD", &st, 0) == 0 && !S_ISDIR(st.st_mode) &&
           fstatat(fd, "refs", &st, 0) == 0 && S_ISDIR(st.st_mode) &&
           fstatat(fd, "objects", &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// Names are checked first, without opening anything.
bool inRecordsAt(const std::string& path) {
    if (inVersionControlRecord(path))
        return true;
    // For "/a/b" the folders tried are "/a/b" and then "/a"; one that cannot be opened is passed
    // over.
    for (size_t end = path.size(); end > 0 && end != std::string::npos;
         end = path.rfind('/', end - 1)) {
        const UniqueFd fd(::open(path.substr(0, end).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (fd.isValid() && isGitFolder(fd.get()))
            return true;
    }
    return false;
}

} // namespace Varnolt
