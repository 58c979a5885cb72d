// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a search left out because Git keeps it, or because a folder named
// by its CMakeCache.txt may hold sources: each entry with what kept it, a
// click away from the counters' "Spared:" note.

#include "list/runresults.h"

#include <QDialog>

#include <vector>

namespace Varnolt {

class SparedDialog : public QDialog {
    Q_OBJECT
public:
    SparedDialog(const std::vector<SparedEntry>& entries, QWidget* parent = nullptr);
};

} // namespace Varnolt
