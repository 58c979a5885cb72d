// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The result list as the window shows it: a sorted, multiple-selection list
// with a current entry over the ResultListModel. A table of uniform rows:
// it lays out only the rows in view, so a list that grows by thousands of
// rows at each refresh costs the window nothing per row.

#include "core/resultlistmodel.h"

#include <QTableView>

namespace Varnolt {

// ListBox1: a sorted, multiple-selection list with a current entry.
class ResultListView : public QTableView {
    Q_OBJECT
public:
    explicit ResultListView(QWidget* Parent = nullptr);

    // The list shown; it must outlive the view.
    void setResults(ResultListModel* Results);
    ResultListModel& results() const { return *m_results; }

    // Real entries; the placeholder does not count.
    int count() const { return m_results->count(); }
    QByteArray path(int Index) const { return m_results->path(Index); }
    QString text(int Index) const;
    bool isSelected(int Index) const;
    // The current entry, -1 for none.
    int currentRow() const;
    void setCurrentRow(int Index);
    // The horizontal extent over which the list scrolls sideways.
    void setScrollWidth(int Width);

private:
    ResultListModel* m_results = nullptr;
};

} // namespace Varnolt
