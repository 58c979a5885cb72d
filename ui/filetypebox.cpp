// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetypebox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace Varnolt {

FileTypeBox::FileTypeBox(QWidget* parent) : QComboBox(parent) {
    // A delegate that draws each item's tick box, whatever the style's own
    // drop-down draws.
    setItemDelegate(new QStyledItemDelegate(this));
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] {
        // A type chosen by its text is chosen alone.
        untickAll();
        emit choiceChanged();
    });
}

void FileTypeBox::setTypes(const std::vector<FileType>& types) {
    m_types = types;
    clear();
    auto* items = qobject_cast<QStandardItemModel*>(model());
    for (const int index : fileTypeOrder(static_cast<int>(types.size()))) {
        addItem(types[static_cast<size_t>(index)].description, index);
        if (QStandardItem* item = items ? items->item(count() - 1) : nullptr) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
}

int FileTypeBox::ticked() const {
    int n = 0;
    for (int row = 0; row < count(); ++row)
        n += itemData(row, Qt::CheckStateRole).toInt() == Qt::Checked;
    return n;
}

std::vector<int> FileTypeBox::chosen() const {
    std::vector<int> out;
    if (ticked() >= 2) {
        for (int row = 0; row < count(); ++row)
            if (itemData(row, Qt::CheckStateRole).toInt() == Qt::Checked)
                out.push_back(itemData(row).toInt());
    } else if (currentIndex() >= 0) {
        out.push_back(currentType());
    }
    return out;
}

int FileTypeBox::currentType() const {
    return currentIndex() < 0 ? -1 : currentData().toInt();
}

void FileTypeBox::setChosen(const std::vector<int>& types, int fallback) {
    untickAll();
    std::vector<int> rows;
    for (const int type : types)
        if (const int row = findData(type); row >= 0)
            rows.push_back(row);
    if (rows.empty())
        if (const int row = findData(fallback); row >= 0)
            rows.push_back(row);
    if (rows.empty())
        return;
    setCurrentIndex(rows.front());
    if (rows.size() >= 2)
        for (const int row : rows)
            setItemData(row, Qt::Checked, Qt::CheckStateRole);
    update();
}

QString FileTypeBox::choiceText() const {
    const std::vector<int> types = chosen();
    if (types.size() < 2)
        return currentText();
    QStringList names;
    for (const int type : types)
        names << shortTypeName(m_types.at(static_cast<size_t>(type)).description);
    return tr("%n types: %1", nullptr, static_cast<int>(types.size()))
        .arg(names.join(QStringLiteral(", ")));
}

void FileTypeBox::untickAll() {
    for (int row = 0; row < count(); ++row)
        if (itemData(row, Qt::CheckStateRole).toInt() != Qt::Unchecked)
            setItemData(row, Qt::Unchecked, Qt::CheckStateRole);
    update();
}

void FileTypeBox::toggle(int row) {
    if (row < 0 || row >= count())
        return;
    // The first tick takes the current type along: ticking a second type
    // adds it to the one shown.
    if (ticked() == 0 && row != currentIndex() && currentIndex() >= 0)
        setItemData(currentIndex(), Qt::Checked, Qt::CheckStateRole);
    const bool on = itemData(row, Qt::CheckStateRole).toInt() == Qt::Checked;
    setItemData(row, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    // One tick left is one type chosen: the box shows it as the current one.
    if (ticked() == 1) {
        for (int r = 0; r < count(); ++r)
            if (itemData(r, Qt::CheckStateRole).toInt() == Qt::Checked)
                setCurrentIndex(r);
        untickAll();
    } else if (ticked() == 0) {
        untickAll();
    } else if (itemData(currentIndex(), Qt::CheckStateRole).toInt() != Qt::Checked) {
        for (int r = 0; r < count(); ++r)
            if (itemData(r, Qt::CheckStateRole).toInt() == Qt::Checked) {
                setCurrentIndex(r);
                break;
            }
    }
    setToolTip(ticked() >= 2 ? choiceText() : QString());
    update();
    view()->viewport()->update();
    emit choiceChanged();
}

bool FileTypeBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view()->viewport() && (event->type() == QEvent::MouseButtonRelease ||
                                          event->type() == QEvent::MouseButtonPress)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = view()->indexAt(mouse->position().toPoint());
        if (at.isValid()) {
            // The tick box sits at the item's start.
            const QRect item = view()->visualRect(at);
            const int box =
                style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view()) +
                2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view()) + 4;
            const bool onBox = layoutDirection() == Qt::RightToLeft
                                   ? mouse->position().x() >= item.right() - box
                                   : mouse->position().x() <= item.left() + box;
            if (onBox || (mouse->modifiers() & Qt::ControlModifier)) {
                if (event->type() == QEvent::MouseButtonRelease)
                    toggle(at.row());
                return true; // the list stays open
            }
        }
    }
    if (watched == view() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            toggle(view()->currentIndex().row());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void FileTypeBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (ticked() >= 2)
        option.currentText = choiceText();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace Varnolt
