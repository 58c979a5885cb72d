// SPDX-License-Identifier: GPL-3.0-or-later
#include "spareddialog.h"

#include "displayname.h"
#include "list/runwording.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Varnolt {

// Entries are only read. An empty vector gives an empty table with no current row.
SparedDialog::SparedDialog(const std::vector<SparedEntry>& entries, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SparedDialog"));
    // Version control keeps most of what is spared; folders named by their
    // CMakeCache.txt that may hold sources are kept by what CMake wrote.
    const bool byVersionControl = std::none_of(
        entries.begin(), entries.end(), [](const SparedEntry& e) { return e.cmake.has_value(); });
    // An empty list also counts as spared by version control. A single entry with a CMake value
    // switches the title and the intro to the general wording.
    setWindowTitle(byVersionControl ? tr("Spared by version control") : tr("Spared"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        byVersionControl ? tr("These matches were left out of the list because version control "
                              "keeps what they hold:")
                         : tr("These matches were left out of the list to keep what they hold:"),
        this);
    intro->setWordWrap(true);
    auto* table = new QTreeWidget(this);
    table->setObjectName(QStringLiteral("sparedEntries"));
    table->setAccessibleName(tr("Spared entries"));
    table->setRootIsDecorated(false);
    table->setUniformRowHeights(true);
    table->setHeaderLabels({tr("Left out"), tr("Why")});
    QList<QTreeWidgetItem*> rows;
    for (const SparedEntry& entry : entries) {
        // The first cell is the entry's path made fit for display; the second is the reason
        // sparedReasonText gives for it.
        auto* row =
            new QTreeWidgetItem(QStringList{displayName(entry.path), sparedReasonText(entry)});
        // Long paths are cut in the middle; each cell's whole text is its
        // tooltip.
        for (int column = 0; column < 2; ++column)
            row->setToolTip(column, row->text(column));
        rows << row;
    }
    table->setTextElideMode(Qt::ElideMiddle);
    table->addTopLevelItems(rows);
    table->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    // The path column is fitted to its widest entry and can still be resized by the user. The
    // reason column, as the header's last section, takes the width that is left.
    table->resizeColumnToContents(0);
    if (!rows.isEmpty())
        table->setCurrentItem(rows.front());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close emits rejected, so both the Close button and Escape end the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(intro);
    layout->addWidget(table, 1);
    layout->addWidget(buttons);
    // This is a starting size wide enough for paths; the layout gives the table all the extra
    // height.
    resize(720, 360);
}

} // namespace Varnolt
