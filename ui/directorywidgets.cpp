// SPDX-License-Identifier: GPL-3.0-or-later
#include "directorywidgets.h"

#include "displayname.h"
#include "errors.h"
#include "filesystem.h"
#include "guard.h"
#include "list/listorder.h"
#include "messageboxes.h"
#include "search/catalogue.h"
#include "search/treewalker.h"
#include "search/volumes.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>
#include <QStyle>

#include <algorithm>

namespace Varnolt {

QString minimizeDirName(const QString& Dir, const std::function<bool(const QString&)>& Fits) {
    if (Fits(Dir))
        return Dir;
    QStringList names = Dir.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return Dir;
    const QString last = names.takeLast();
    // Each step drops one more of the names between the root and the last.
    for (int dropped = 1; dropped <= names.size(); ++dropped) {
        QStringList kept = names.mid(dropped);
        kept.append(last);
        const QString text = QStringLiteral("/.../") + kept.join(QLatin1Char('/'));
        if (Fits(text))
            return text;
    }
    const QString noRoot = QStringLiteral(".../") + last;
    if (Fits(noRoot))
        return noRoot;
    return last;
}

// ---- directory list ------------------------------------------------------

namespace {
constexpr int PathRole = Qt::UserRole + 1;

QByteArray ParentOf(const QByteArray& Dir) {
    const qsizetype slash = Dir.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : Dir.left(slash);
}

QByteArray Join(const QByteArray& Dir, const QByteArray& Name) {
    return Dir.endsWith('/') ? Dir + Name : Dir + '/' + Name;
}
} // namespace

DirectoryListBox::DirectoryListBox(QWidget* Parent) : QListWidget(Parent) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* Item) { Varnolt::runGuarded([&] { openItem(Item); }); });
    // The list is filled anew for the directory chosen: that happens once
    // the click or key that chose it is over.
    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* Item) {
        if (m_filling || !Item)
            return;
        const QByteArray path = Item->data(PathRole).toByteArray();
        QMetaObject::invokeMethod(
            this, [this, path] { Varnolt::runGuarded([&] { openPath(path); }); },
            Qt::QueuedConnection);
    });
}

namespace {
// Narrow lists beside each other: about eighteen characters wide, so that
// the result list gets the window's width.
QSize narrowList(const QListWidget& List) {
    const QFontMetrics fm = List.fontMetrics();
    return QSize(fm.averageCharWidth() * 18 + 2 * List.frameWidth() +
                     List.style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                 fm.lineSpacing() * 10);
}
} // namespace

QSize DirectoryListBox::sizeHint() const {
    return narrowList(*this);
}

std::error_code DirectoryListBox::setDirectory(const QByteArray& Dir) {
    QByteArray dir = QByteArray::fromStdString(Varnolt::expandFileName(Dir.toStdString()));
    while (dir.size() > 1 && dir.endsWith('/'))
        dir.chop(1);
    if (const std::error_code error = Varnolt::checkEnterableDirectory(dir.toStdString()))
        return error;
    if (dir == m_directory)
        return {};
    m_directory = dir;
    fill();
    if (m_driveCombo)
        m_driveCombo->follow(m_directory);
    if (m_fileList)
        m_fileList->setDirectory(m_directory);
    if (m_dirLabel) {
        const QFontMetrics fm(m_dirLabel->font());
        const int room = width();
        m_dirLabel->setText(minimizeDirName(displayName(m_directory), [&](const QString& t) {
            return fm.horizontalAdvance(t) <= room;
        }));
    }
    emit directoryChanged();
    return {};
}

void DirectoryListBox::fill() {
    m_filling = true;
    struct Filled {
        bool& filling;
        ~Filled() { filling = false; }
    } filled{m_filling};
    clear();
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    QList<QByteArray> chain;
    for (QByteArray d = m_directory;; d = ParentOf(d)) {
        chain.prepend(d);
        if (d == "/")
            break;
    }
    // Each level is indented two blanks deeper than the one above it.
    int depth = 0;
    for (const QByteArray& d : chain) {
        const QByteArray name = d == "/" ? d : d.mid(d.lastIndexOf('/') + 1);
        auto* item =
            new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + displayName(name));
        item->setData(PathRole, d);
        addItem(item);
        ++depth;
    }
    setCurrentRow(count() - 1);

    QList<QByteArray> subs;
    const auto listing = Varnolt::DirListing::read(m_directory.toStdString(), true);
    for (const auto& e : listing->entries())
        if (e.isWalkedDirectory())
            subs.append(QByteArray::fromStdString(e.name));
    sortByListOrder(subs);
    for (const QByteArray& s : subs) {
        auto* item =
            new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + displayName(s));
        item->setData(PathRole, Join(m_directory, s));
        addItem(item);
    }
}

void DirectoryListBox::openItem(QListWidgetItem* Item) {
    if (Item)
        openPath(Item->data(PathRole).toByteArray());
}

void DirectoryListBox::openPath(const QByteArray& Path) {
    // One choice at a time: a choice that fails shows one box, and a click
    // or key that arrives meanwhile does not open another over it.
    if (Path == m_directory || !isEnabled() || m_opening)
        return;
    m_opening = true;
    struct Opened {
        bool& opening;
        ~Opened() { opening = false; }
    } opened{m_opening};
    if (const std::error_code error = setDirectory(Path)) {
        // The directory went away since the list was filled: show what is there now.
        fill();
        messageBoxes().showError(QString::fromStdString(walkErrorText(error)));
    }
}

void DirectoryListBox::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        Varnolt::runGuarded([&] { openItem(currentItem()); });
        Event->accept();
        return;
    }
    QListWidget::keyPressEvent(Event);
}

// ---- volume selector -----------------------------------------------------

DriveComboBox::DriveComboBox(QWidget* Parent) : QComboBox(Parent) {
    m_volumes = Varnolt::userVolumes();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const QByteArray& v : m_volumes)
        addItem(icon, displayName(v), v);
    connect(this, qOverload<int>(&QComboBox::activated), this,
            [this](int Index) { Varnolt::runGuarded([&] { picked(Index); }); });
}

QByteArray DriveComboBox::drive() const {
    return currentData().toByteArray();
}

void DriveComboBox::follow(const QByteArray& Dir) {
    const QByteArray volume = Varnolt::volumeOf(Dir, m_volumes);
    m_currentDirs[volume] = Dir;
    const int i = findData(volume);
    if (i >= 0)
        setCurrentIndex(i);
}

std::error_code DriveComboBox::setDrive(const QByteArray& Volume) {
    const int i = findData(Volume);
    if (i >= 0)
        setCurrentIndex(i);
    return m_dirList ? m_dirList->setDirectory(m_currentDirs.value(Volume, Volume))
                     : std::error_code();
}

void DriveComboBox::picked(int Index) {
    const QByteArray volume = itemData(Index).toByteArray();
    const QByteArray before = m_dirList ? m_dirList->directory() : QByteArray();
    if (const std::error_code error = setDrive(volume)) {
        // Keep the selector on the volume that still holds the directory list.
        if (!before.isEmpty())
            follow(before);
        messageBoxes().showError(QString::fromStdString(walkErrorText(error)));
    }
}

// ---- file list -----------------------------------------------------------

FileListBox::FileListBox(QWidget* Parent) : QListWidget(Parent) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QSize FileListBox::sizeHint() const {
    return narrowList(*this);
}

void FileListBox::setMask(const QString& MaskList) {
    m_mask = MaskList;
    reread();
}

void FileListBox::setDirectory(const QByteArray& Dir) {
    m_directory = Dir;
    reread();
}

void FileListBox::reread() {
    clear();
    if (m_directory.isEmpty())
        return;
    const auto listing = Varnolt::DirListing::read(m_directory.toStdString(), true);
    // The walk's own rules: what Build List would list from here.
    const MaskSet masks = maskSetOf(m_mask);
    QList<QByteArray> names;
    for (const DirEntry& e : listing->entries())
        if (isListable(e.name, e.kind) && masks.matches(e.name))
            names.append(QByteArray::fromStdString(e.name));
    sortByListOrder(names);
    for (const QByteArray& n : names)
        addItem(displayName(n));
}

} // namespace Varnolt
