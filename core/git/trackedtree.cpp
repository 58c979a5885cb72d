// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/trackedtree.h"

namespace Varnolt {

bool TrackedTree::holds(const std::string& dir, std::string& rel) const {
    if (dir == m_workTree) {
        rel.clear();
        return true;
    }
    // The root has no "/" after its prefix to test, so every other absolute dir lies in it.
    if (m_workTree == "/") {
        rel = dir.substr(1);
        return !rel.empty();
    }
    // The "/" after the prefix keeps "/ab" out of a work tree at "/a".
    if (dir.size() > m_workTree.size() && dir.compare(0, m_workTree.size(), m_workTree) == 0 &&
        dir[m_workTree.size()] == '/') {
        rel = dir.substr(m_workTree.size() + 1);
        return true;
    }
    return false;
}

} // namespace Varnolt
