// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The result list as the window shows it: a table of the found files with
// their name, folder, size and time, multiple selection and a current row.
// Its rows are uniform and laid out only where they show, so a list that
// grows by thousands of rows at each refresh costs the window nothing per
// row. A click on a column's header sorts by it, another click reverses.

#include "list/resultlistmodel.h"

#include <QTableView>

namespace Varnolt {

// The result table (object name "ListBox1"): the list's rows with their
// folder, size and time, sorted by a click on a header.
class ResultListView : public QTableView {
    Q_OBJECT
public:
    explicit ResultListView(QWidget* parent = nullptr);

    // The list shown; it must outlive the view.
    void setResults(ResultListModel* results);
    ResultListModel& results() const { return *m_results; }

    // Real entries; the placeholder does not count.
    int count() const { return m_results->count(); }
    QByteArray path(int index) const { return m_results->path(index); }
    QString text(int index) const;
    bool isSelected(int index) const;
    // The current entry, -1 for none.
    int currentRow() const;
    // Makes index the current entry; select selects it alone too.
    void setCurrentRow(int index, bool select = false);
    // The selected entries, each once, in list order.
    std::vector<int> selectedRows() const;
    // Whether a click on a header sorts (not while a run fills the list).
    void setSortable(bool on);
    // While a run fills or empties the list, the columns are fitted to the
    // rows in view alone: measuring a thousand rows at every batch would
    // hold the window up. Once it ends, they are fitted to a thousand rows
    // again.
    void setRunGoingOn(bool on);
    // The header shows the order the list is in (none for the path order):
    // another view of the list may have sorted it.
    void showSortIndicator();

signals:
    // The selection changed: the rows chosen, or their number. (Named
    // apart from the view's own selectionChanged, which it would hide.)
    void selectedRowsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void sortBy(int column);
    // Row height and the narrowest column, from the font.
    void fitRowsToFont();
    void fitColumns();
    // The widest a column's entries are, as sizeHintForColumn measures
    // them, or those in view alone while a run goes on.
    int widthHint(int column) const;

    ResultListModel* m_results = nullptr;
    bool m_sortable = true;
    bool m_userResizedName = false;
    bool m_fitting = false;
    bool m_fitPending = false;
    bool m_runGoingOn = false;
    bool m_runEnded = true;
    int m_nameWidth = 0;    // the widest name shown since the list was new
    int m_projectWidth = 0; // the same for projects
};

} // namespace Varnolt
