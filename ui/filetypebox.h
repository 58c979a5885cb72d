// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file-type box: one type chosen as in any drop-down, or several
// ticked at once (the box in the order fileTypeOrder gives; each item
// keeps its type's number). What is searched is always what is ticked:
// choosing an item's text chooses it alone, and ticks it; ticking an
// item's box (a click on the box, Ctrl+click, or Space in the open list)
// leaves the list open, and the first such tick replaces the tick of the
// type chosen alone, so that only what the user ticked is searched. The
// box's accessible name is what it shows ("3 types: ..." for several).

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
    // The type shown chosen alone, and ticked.
    void showChosenAlone();
    // The ticks, the text, the tooltip and the accessible name as the
    // choice is.
    void showChoice();

    std::vector<FileType> m_types;
    // Whether the ticks are the user's (else the one tick is the type
    // chosen alone).
    bool m_ticksChosen = false;
};

} // namespace Varnolt
