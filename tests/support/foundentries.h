// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Entries put into a result list as a search finds them, without a search.

#include "list/resultlistmodel.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace TestSupport {

// Adds the file at path to model's list as a walk finds it (on its first
// lane): a name in its folder below prefix, the common prefix the list was
// cleared with. It joins the list at the next flush().
inline void addFound(Varnolt::ResultListModel& model, std::string_view path,
                     std::string_view prefix = "/w/") {
    if (path.substr(0, prefix.size()) != prefix)
        throw std::invalid_argument("not below the list's prefix: " + std::string(path));
    const std::string_view rest = path.substr(prefix.size());
    const size_t slash = rest.rfind('/');
    const std::string_view dir = slash == std::string_view::npos ? "" : rest.substr(0, slash);
    const std::string_view name = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    model.collector().add(0, dir, name, Varnolt::FileFacts());
}

} // namespace TestSupport
