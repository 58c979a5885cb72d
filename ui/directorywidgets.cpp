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

QString minimizeDirName(const QString& dir, const std::function<bool(const QString&)>& fits) {
    if (fits(dir))
        return dir;
    QStringList names = dir.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return dir;
    const QString last = names.takeLast();
    // Each step drops one more of the names between the root and the last.
    for (int dropped = 1; dropped <= names.size(); ++dropped) {
        QStringList kept = names.mid(dropped);
        kept.append(last);
        const QString text = QStringLiteral("/.../") + kept.join(QLatin1Char('/'));
        if (fits(text))
            return text;
    }
    const QString noRoot = QStringLiteral(".../") + last;
    if (fits(noRoot))
        return noRoot;
    return last;
}

// ---- directory list ------------------------------------------------------

namespace {
constexpr int kPathRole = Qt::UserRole + 1;

QByteArray parentOf(const QByteArray& dir) {
    const qsizetype slash = dir.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : dir.left(slash);
}

QByteArray join(const QByteArray& dir, const QByteArray& name) {
    return dir.endsWith('/') ? dir + name : dir + '/' + name;
}
} // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { Varnolt::runGuarded([&] { openItem(item); }); });
    // The list is filled anew for the directory chosen: that happens once
    // the click or key that chose it is over.
    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (m_filling || !item)
            return;
        const QByteArray path = item->data(kPathRole).toByteArray();
        QMetaObject::invokeMethod(
            this, [this, path] { Varnolt::runGuarded([&] { openPath(path); }); },
            Qt::QueuedConnection);
    });
}

namespace {
// Narrow lists beside each other: about eighteen characters wide, so that
// the result list gets the window's width.
QSize narrowList(const QListWidget& list) {
    const QFontMetrics fm = list.fontMetrics();
    return QSize(fm.averageCharWidth() * 18 + 2 * list.frameWidth() +
                     list.style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                 fm.lineSpacing() * 10);
}
} // namespace

QSize DirectoryListBox::sizeHint() const {
    return narrowList(*this);
}

std::error_code DirectoryListBox::setDirectory(const QByteArray& requested) {
    QByteArray dir = QByteArray::fromStdString(Varnolt::expandFileName(requested.toStdString()));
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
    for (QByteArray d = m_directory;; d = parentOf(d)) {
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
        item->setData(kPathRole, d);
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
        item->setData(kPathRole, join(m_directory, s));
        addItem(item);
    }
}

void DirectoryListBox::openItem(QListWidgetItem* item) {
    if (item)
        openPath(item->data(kPathRole).toByteArray());
}

void DirectoryListBox::openPath(const QByteArray& path) {
    // One choice at a time: a choice that fails shows one box, and a click
    // or key that arrives meanwhile does not open another over it.
    if (path == m_directory || !isEnabled() || m_opening)
        return;
    m_opening = true;
    struct Opened {
        bool& opening;
        ~Opened() { opening = false; }
    } opened{m_opening};
    if (const std::error_code error = setDirectory(path)) {
        // The directory went away since the list was filled: show what is there now.
        fill();
        messageBoxes().showError(QString::fromStdString(walkErrorText(error)));
    }
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Varnolt::runGuarded([&] { openItem(currentItem()); });
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// ---- volume selector -----------------------------------------------------

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent) {
    m_volumes = Varnolt::userVolumes();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const QByteArray& v : m_volumes)
        addItem(icon, displayName(v), v);
    connect(this, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { Varnolt::runGuarded([&] { picked(index); }); });
}

QByteArray DriveComboBox::drive() const {
    return currentData().toByteArray();
}

void DriveComboBox::follow(const QByteArray& dir) {
    const QByteArray volume = Varnolt::volumeOf(dir, m_volumes);
    m_currentDirs[volume] = dir;
    const int i = findData(volume);
    if (i >= 0)
        setCurrentIndex(i);
}

std::error_code DriveComboBox::setDrive(const QByteArray& volume) {
    const int i = findData(volume);
    if (i >= 0)
        setCurrentIndex(i);
    return m_dirList ? m_dirList->setDirectory(m_currentDirs.value(volume, volume))
                     : std::error_code();
}

void DriveComboBox::picked(int index) {
    const QByteArray volume = itemData(index).toByteArray();
    const QByteArray before = m_dirList ? m_dirList->directory() : QByteArray();
    if (const std::error_code error = setDrive(volume)) {
        // Keep the selector on the volume that still holds the directory list.
        if (!before.isEmpty())
            follow(before);
        messageBoxes().showError(QString::fromStdString(walkErrorText(error)));
    }
}

// ---- file list -----------------------------------------------------------

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QSize FileListBox::sizeHint() const {
    return narrowList(*this);
}

void FileListBox::setMask(const QString& maskList) {
    m_mask = maskList;
    reread();
}

void FileListBox::setDirectory(const QByteArray& dir) {
    m_directory = dir;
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
