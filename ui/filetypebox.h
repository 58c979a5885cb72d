// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file-type box: one type chosen as in any drop-down, or several
// ticked at once (the box in the order fileTypeOrder gives; each item
// keeps its type's number). Choosing an item's text chooses it alone;
// ticking its box (a click on the box, Ctrl+click, or Space in the open
// list) adds it to the choice and leaves the list open.

#include "search/catalogue.h"

#include <QComboBox>

#include <vector>

namespace Varnolt {

class FileTypeBox : public QComboBox {
    Q_OBJECT
public:
    explicit FileTypeBox(QWidget* parent = nullptr);

    void setTypes(const std::vector<FileType>& types);
    // The types chosen, by number, in the box's order: the ticked ones, or
    // the current one when fewer than two are ticked.
    std::vector<int> chosen() const;
    // Chooses types (numbers out of range are left out; none chooses
    // fallback).
    void setChosen(const std::vector<int>& types, int fallback);
    // The number of the current item.
    int currentType() const;
    // What the box says of the choice (the summary shown for several).
    QString choiceText() const;

signals:
    // The choice changed through the box.
    void choiceChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int ticked() const;
    void toggle(int row);
    void untickAll();

    std::vector<FileType> m_types;
};

} // namespace Varnolt
