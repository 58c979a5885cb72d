// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a Mercurial work tree tracks, read from its own records (.hg/requires
// and .hg/dirstate, in the classic form or as dirstate-v2), never by
// running hg: hg loads the repository's own
// configuration and extensions, which may run any code. Only the forms
// known here are read; a requirement not known here, a dirstate of another
// form, or one cut short, makes the work tree one that cannot be read, and
// the callers keep everything below it.

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Varnolt {

class HgDirstate {
public:
    // The files the dirstate names, relative to the work tree, sorted: those
    // tracked ('n'ormal, 'a'dded, 'm'erged) and those marked 'r'emoved,
    // which hg would bring back on a revert and so are kept as well.
    std::vector<std::string> tracked;

    // The work tree whose ".hg" is the folder hgDir. An error when its
    // records cannot be read or are of a form not known here.
    static std::error_code read(const std::string& hgDir, HgDirstate& out);
    // The dirstate's bytes, in the classic form (not dirstate-v2).
    static std::error_code parse(std::string_view bytes, HgDirstate& out);
    // A dirstate-v2: the docket (.hg/dirstate) and the data file it names.
    static std::error_code parseV2(std::string_view docket, std::string_view data, HgDirstate& out);
    // The data file a dirstate-v2 docket names (in .hg), or "" when it
    // names none that can be trusted as a file name.
    static std::string v2DataFile(std::string_view docket);
    // Whether .hg/requires (one per line) names dirstate-v2.
    static bool usesV2(std::string_view requirements);
    // Whether every requirement of .hg/requires (one per line) is one whose
    // work tree is read here.
    static bool knowsRequirements(std::string_view requirements);
};

} // namespace Varnolt
