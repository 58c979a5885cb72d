// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/vcsrecords.h"

#include <algorithm>

namespace Varnolt {

bool isVersionControlRecord(std::string_view Name) {
    static constexpr std::string_view kNames[] = {".git", ".hg", ".svn", ".bzr"};
    const auto sameIgnoringCase = [Name](std::string_view Record) {
        return Name.size() == Record.size() &&
               std::equal(Name.begin(), Name.end(), Record.begin(), [](char A, char B) {
                   // Only Name's ASCII capitals are lowered, the stored names being lowercase:
                   // ".GIT" and ".Hg" match.
                   return (A >= 'A' && A <= 'Z' ? static_cast<char>(A - 'A' + 'a') : A) == B;
               });
    };
    return Name.size() >= 3 && Name[0] == '.' &&
           std::any_of(std::begin(kNames), std::end(kNames), sameIgnoringCase);
}

bool inVersionControlRecord(std::string_view Path) {
    while (!Path.empty()) {
        const size_t slash = Path.find('/');
        // Without a slash, substr takes the rest, so the last component counts too; empty
        // components, from a leading or doubled slash, never match.
        if (isVersionControlRecord(Path.substr(0, slash)))
            return true;
        if (slash == std::string_view::npos)
            break;
        // Skips past the slash, e.g. "a/.git/x" becomes ".git/x".
        Path.remove_prefix(slash + 1);
    }
    return false;
}

} // namespace Varnolt
