// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The work trees of the systems besides Git. Mercurial's, Subversion's and
// Fossil's are read from their own records (hgdirstate.h, svnworkingcopy.h,
// fossilcheckout.h), never by running their programs. A Jujutsu repository
// beside a ".git" keeps its work tree in Git's index and follows Git's
// rules; any other Jujutsu work tree, and those of Sapling, Bazaar, Darcs
// and Pijul, are not read here: what they keep is not known, and everything
// below them is kept.

#include "git/trackedtree.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Varnolt {

class OtherTree final : public TrackedTree {
public:
    // The work tree of system whose records are in the folder top
    // (absolute, resolved): nullptr, with problem set, when they cannot be
    // read or are of a system not read here.
    static std::shared_ptr<const OtherTree> open(VersionSystem system, const std::string& top,
                                                 RecordsProblem& problem);
    TrackedPaths readTracked(RecordsProblem& problem,
                             const std::atomic<bool>* cancel) const override;

    // Of the systems whose records a directory holds (systemsIn), those
    // besides Git with a work tree there: a Jujutsu repository beside a
    // ".git" is Git's.
    static std::vector<VersionSystem> othersAmong(std::vector<VersionSystem> here);
    // The folders from "/" down to dir (absolute, resolved) that are the top
    // of such a work tree, outermost first, each with its system; unknown is
    // set when one of them cannot be looked at.
    static std::vector<std::pair<std::string, VersionSystem>> topsAbove(const std::string& dir,
                                                                        std::error_code& unknown);

private:
    // The name the records have in top, as they were when it was opened.
    std::string m_recordsName;
    // The name of the records that make top a work tree of system (".hg").
    static std::string recordsName(VersionSystem system, const std::string& top);
    explicit OtherTree(VersionSystem system) : TrackedTree(system) {}
    std::error_code readPaths(std::vector<std::string>& paths) const;
};

} // namespace Varnolt
