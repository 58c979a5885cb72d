// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/othertrees.h"

#include "errors.h"
#include "git/fossilcheckout.h"
#include "git/hgdirstate.h"
#include "git/svnworkingcopy.h"
#include "uniquefd.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace Varnolt {

namespace {
// Joins a top folder and a name below it with one "/", treating "/" as empty so that the root
// gives "/.hg" and not "//.hg".
std::string below(const std::string& top, const char* name) {
    return (top == "/" ? std::string() : top) + '/' + name;
}
} // namespace

// A top that cannot be opened gives "", the same answer as a top that holds no records of system.
std::string OtherTree::recordsName(VersionSystem system, const std::string& top) {
    const UniqueFd fd(::open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return fd.isValid() ? recordsNameIn(fd.get(), system) : std::string();
}

std::shared_ptr<const OtherTree> OtherTree::open(VersionSystem system, const std::string& top,
                                                 RecordsProblem& problem) {
    // Cleared first, so a tree returned without error carries an empty problem.
    problem = {};
    std::string records = recordsName(system, top);
    // With no records found, the system's own name ("Mercurial") stands in, so a later problem
    // still names what was being read.
    if (records.empty())
        records = versionSystemName(system); // gone since it was seen
    std::shared_ptr<OtherTree> tree(new OtherTree(system));
    tree->m_workTree = top;
    tree->m_recordsName = records;
    // m_recordsFile is the file whose change means the records must be read again, not necessarily
    // the file each reader opens.
    switch (system) {
    case VersionSystem::Mercurial:
        tree->m_recordsFile = below(top, ".hg/dirstate");
        break;
    case VersionSystem::Subversion:
        tree->m_recordsFile = below(top, ".svn/wc.db");
        break;
    case VersionSystem::Fossil:
        // Fossil's database is the records file itself, under whichever of its names recordsName
        // found in top.
        tree->m_recordsFile = below(top, records.c_str());
        break;
    default:
        // Git, Jujutsu, Sapling, Bazaar, Darcs and Pijul are not read here: no tree, and
        // RecordsNotRead names the records.
        problem = {Errc::RecordsNotRead, records, false, {}, system};
        return nullptr;
    }
    std::vector<std::string> paths;
    // The records are read once at open; any failure gives no tree at all rather than one tracking
    // part of the paths.
    if (const std::error_code error = tree->readPaths(paths)) {
        problem = {error, records, false, {}, system};
        return nullptr;
    }
    // fromSorted is fed straight from the readers, which return their paths sorted
    // (readSqliteRecords also keeps each once).
    tree->m_tracked = TrackedPaths::fromSorted(paths);
    return tree;
}

// Mercurial and Subversion readers get their records folder below the work tree; Fossil's gets the
// database path chosen at open, since its name varies. paths is moved out even on error, and
// callers drop it then.
std::error_code OtherTree::readPaths(std::vector<std::string>& paths) const {
    switch (m_system) {
    case VersionSystem::Mercurial: {
        HgDirstate dirstate;
        const std::error_code error = HgDirstate::read(below(m_workTree, ".hg"), dirstate);
        paths = std::move(dirstate.tracked);
        return error;
    }
    case VersionSystem::Subversion: {
        SvnWorkingCopy copy;
        const std::error_code error = SvnWorkingCopy::read(below(m_workTree, ".svn"), copy);
        paths = std::move(copy.tracked);
        return error;
    }
    case VersionSystem::Fossil: {
        FossilCheckout checkout;
        const std::error_code error = FossilCheckout::read(m_recordsFile, checkout);
        paths = std::move(checkout.tracked);
        return error;
    }
    default:
        return Errc::RecordsNotRead;
    }
}

// Reads the records again from disk on each call, unlike tracked(), which keeps what open saw; a
// problem names the records as they were named at open.
TrackedPaths OtherTree::readTracked(RecordsProblem& problem, const std::atomic<bool>*) const {
    problem = {};
    std::vector<std::string> paths;
    if (const std::error_code error = readPaths(paths)) {
        problem = {error, m_recordsName, false, {}, m_system};
        return {};
    }
    return TrackedPaths::fromSorted(paths);
}

// Taken by value, so the caller's vector is untouched. {Git, Jujutsu} gives {}, {Jujutsu} gives
// {Jujutsu}, {Mercurial, Git} gives {Mercurial}.
std::vector<VersionSystem> OtherTree::othersAmong(std::vector<VersionSystem> out) {
    const bool hasGit = std::find(out.begin(), out.end(), VersionSystem::Git) != out.end();
    out.erase(std::remove_if(out.begin(), out.end(),
                             [hasGit](VersionSystem s) {
                                 // A colocated Jujutsu repository keeps its
                                 // work tree in Git's index.
                                 return s == VersionSystem::Git ||
                                        (s == VersionSystem::Jujutsu && hasGit);
                             }),
              out.end());
    return out;
}

std::vector<std::pair<std::string, VersionSystem>> OtherTree::topsAbove(const std::string& dir,
                                                                        std::error_code& unknown) {
    std::vector<std::pair<std::string, VersionSystem>> out;
    unknown.clear();
    // An empty or relative dir gives no tops and leaves unknown clear.
    if (dir.empty() || dir[0] != '/')
        return out;
    // For "/a/b" the list becomes "/", "/a", "/a/b", outermost first; the search starts at index 1
    // to skip the root's own slash, and "/" alone is not added twice.
    std::vector<std::string> paths{"/"};
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        if (slash == std::string::npos) {
            if (dir != "/")
                paths.push_back(dir);
            break;
        }
        paths.push_back(dir.substr(0, slash));
    }
    for (const std::string& path : paths) {
        const UniqueFd fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        // A folder that cannot be opened does not stop the walk; unknown keeps the errno of the
        // last such folder.
        if (!fd.isValid()) {
            unknown = systemError(errno);
            continue;
        }
        // Each top's systems come in systemsIn's order, Git and a Jujutsu beside Git removed.
        for (const VersionSystem system : othersAmong(systemsIn(fd.get())))
            out.emplace_back(path, system);
    }
    return out;
}

} // namespace Varnolt
