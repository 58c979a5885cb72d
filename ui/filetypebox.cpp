// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetypebox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace Varnolt {

namespace {

// The box as a screen reader meets it: a combo box whose name and value
// are the text it shows ("3 types: ..." for several), where Qt's own would
// say the current item alone; its open list is its one child, as in Qt's.
class FileTypeBoxAccessible final : public QAccessibleWidget {
public:
    explicit FileTypeBoxAccessible(FileTypeBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name || t == QAccessible::Value)
            return box()->choiceText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << showMenuAction() << pressAction();
    }
    void doAction(const QString& name) override {
        if (name == showMenuAction() || name == pressAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    FileTypeBox* box() const { return static_cast<FileTypeBox*>(widget()); }
};

QAccessibleInterface* accessibleBox(const QString& className, QObject* object) {
    if (className == QLatin1String("Varnolt::FileTypeBox"))
        if (auto* box = qobject_cast<FileTypeBox*>(object))
            return new FileTypeBoxAccessible(box);
    return nullptr;
}

} // namespace

FileTypeBox::FileTypeBox(QWidget* parent) : QComboBox(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleBox);
        return true;
    }();
    (void)installed;
    // A delegate that draws each item's tick box, whatever the style's own
    // drop-down draws.
    setItemDelegate(new QStyledItemDelegate(this));
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
    // The type shown changed otherwise (by a key on the closed box, or by
    // the program): chosen alone, it takes its tick along.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_ticksChosen)
            showChosenAlone();
    });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] {
        // A type chosen by its text is chosen alone.
        showChosenAlone();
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
    showChosenAlone();
}

int FileTypeBox::ticked() const {
    int n = 0;
    for (int row = 0; row < count(); ++row)
        n += itemData(row, Qt::CheckStateRole).toInt() == Qt::Checked;
    return n;
}

std::vector<int> FileTypeBox::chosen() const {
    // What is ticked is what is searched; the type shown is ticked too when
    // it is chosen alone.
    std::vector<int> out;
    for (int row = 0; row < count(); ++row)
        if (itemData(row, Qt::CheckStateRole).toInt() == Qt::Checked)
            out.push_back(itemData(row).toInt());
    if (out.empty() && currentIndex() >= 0)
        out.push_back(currentType());
    return out;
}

int FileTypeBox::currentType() const {
    return currentIndex() < 0 ? -1 : currentData().toInt();
}

void FileTypeBox::setChosen(const std::vector<int>& types, int fallback) {
    untickAll();
    m_ticksChosen = false;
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
    if (rows.size() >= 2) {
        m_ticksChosen = true;
        for (const int row : rows)
            setItemData(row, Qt::Checked, Qt::CheckStateRole);
    } else {
        setItemData(rows.front(), Qt::Checked, Qt::CheckStateRole);
    }
    showChoice();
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

void FileTypeBox::showChosenAlone() {
    untickAll();
    m_ticksChosen = false;
    if (currentIndex() >= 0)
        setItemData(currentIndex(), Qt::Checked, Qt::CheckStateRole);
    showChoice();
}

void FileTypeBox::showChoice() {
    // A screen reader names the box by what it shows, and hears when that
    // changes.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    setToolTip(ticked() >= 2 ? choiceText() : QString());
    update();
    view()->viewport()->update();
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
    // The tick the type shown has while it is chosen alone goes with the
    // first tick the user gives: only what is ticked is searched.
    if (!m_ticksChosen) {
        untickAll();
        m_ticksChosen = true;
    }
    const bool on = itemData(row, Qt::CheckStateRole).toInt() == Qt::Checked;
    setItemData(row, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    if (ticked() == 0) {
        // Nothing ticked: the type shown is chosen alone again.
        showChosenAlone();
    } else if (itemData(currentIndex(), Qt::CheckStateRole).toInt() != Qt::Checked) {
        // The type shown is always one of those chosen.
        for (int r = 0; r < count(); ++r)
            if (itemData(r, Qt::CheckStateRole).toInt() == Qt::Checked) {
                setCurrentIndex(r);
                break;
            }
    }
    showChoice();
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
