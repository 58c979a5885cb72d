// SPDX-License-Identifier: GPL-3.0-or-later
#include "directorywidgets.h"

#include "displayname.h"
#include "errors.h"
#include "filesystem.h"
#include "guard.h"
#include "list/listorder.h"
#include "messageboxes.h"
#include "search/catalogue.h"
#include "search/foldermodel.h"
#include "search/treewalker.h"
#include "search/volumes.h"

#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace Varnolt {

QString minimizeDirName(const QString& dir, const std::function<bool(const QString&)>& fits) {
    if (fits(dir))
        return dir;
    QStringList names = dir.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return dir;
    QString last = names.takeLast();
    // Each step drops one more of the names between the root and the last.
    for (int dropped = 1; dropped <= names.size(); ++dropped) {
        QStringList kept = names.mid(dropped);
        kept.append(last);
        QString text = QStringLiteral("/.../") + kept.join(QLatin1Char('/'));
        if (fits(text))
            return text;
    }
    QString noRoot = QStringLiteral(".../") + last;
    if (fits(noRoot))
        return noRoot;
    return last;
}

// ---- folder tree ---------------------------------------------------------

namespace {

// Folders with the desktop's folder icon; the current one open.
class FolderIconModel final : public FolderModel {
public:
    FolderIconModel(const QStyle& style, const QByteArray& current, QObject* parent)
        : FolderModel(parent), m_current(current),
          m_closed(style.standardIcon(QStyle::SP_DirClosedIcon)),
          m_open(style.standardIcon(QStyle::SP_DirOpenIcon)) {}
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DecorationRole && index.isValid())
            return pathOf(index) == m_current ? m_open : m_closed;
        return FolderModel::data(index, role);
    }

private:
    const QByteArray& m_current;
    QIcon m_closed, m_open;
};

// Narrow lists beside each other, chars characters wide, so that the
// result list gets the window's width.
QSize narrowList(const QAbstractScrollArea& list, int chars) {
    const QFontMetrics fm = list.fontMetrics();
    return QSize(fm.averageCharWidth() * chars + 2 * list.frameWidth() +
                     list.style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                 fm.lineSpacing() * 10);
}

} // namespace

DirectoryTree::DirectoryTree(QWidget* parent)
    : QTreeView(parent), m_folders(new FolderIconModel(*style(), m_directory, this)) {
    setModel(m_folders);
    setHeaderHidden(true);
    // Levels a little over an icon apart: deep folders stay in a narrow tree.
    setIndentation(fontMetrics().averageCharWidth() * 2 + 4);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Deep folders scroll sideways rather than lose the ends of their names.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Closing a folder that holds the highlighted one chooses the folder
    // closed: the highlight never hides in a closed folder.
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        m_closed.insert(m_folders->pathOf(index));
        for (QModelIndex i = currentIndex().parent(); i.isValid(); i = i.parent())
            if (i == index) {
                setCurrentIndex(index);
                break;
            }
    });
    // A folder closed and opened again shows what is in it now: read once
    // the opening is over, never from inside the view's own expanding.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!m_closed.remove(m_folders->pathOf(index)))
            return;
        QMetaObject::invokeMethod(
            this,
            [this, opened = QPersistentModelIndex(index)] {
                if (opened.isValid())
                    changeFolders([&] { m_folders->refresh(opened); });
            },
            Qt::QueuedConnection);
    });
}

QSize DirectoryTree::sizeHint() const {
    // Wider than the file list: room for a few levels of indentation.
    return narrowList(*this, 26);
}

void DirectoryTree::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    // The highlighted folder and its subfolders stay in sight at any width.
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void DirectoryTree::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTreeView::scrollTo(index, hint);
    if (!index.isValid())
        return;
    const QRect row = visualRect(index);
    const int room = viewport()->width();
    // The start of the names of the row and of its subfolders one level
    // deeper, with the row's own branch line left of it where there is room.
    const int icon = iconSize().width() > 0 ? iconSize().width() : 16;
    const int needed = indentation() + icon + fontMetrics().averageCharWidth() * 8;
    if (row.left() < 0 || row.left() + needed > room)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + row.left() -
                                        std::min(indentation(), room / 4));
}

namespace {
// Sets flag while it lives, and puts back what it was.
struct FlagSet {
    explicit FlagSet(bool& set) : flag(set), was(std::exchange(set, true)) {}
    ~FlagSet() { flag = was; }
    FlagSet(const FlagSet&) = delete;
    FlagSet& operator=(const FlagSet&) = delete;
    bool& flag;
    bool was;
};
} // namespace

void DirectoryTree::highlight(const QModelIndex& index) {
    const FlagSet quiet(m_highlighting);
    setCurrentIndex(index);
    scrollTo(index);
}

void DirectoryTree::changeFolders(const std::function<void()>& change) {
    {
        // Where the view moves the highlight while rows come and go (a row
        // removed takes the highlight to its neighbour) is not a choice.
        const FlagSet quiet(m_highlighting);
        change();
    }
    bool exact = false;
    const QModelIndex row = m_folders->nearestIndexFor(m_directory, &exact);
    if (exact) {
        if (row != currentIndex())
            highlight(row);
        return;
    }
    // The folder went away (or is a link now): the nearest folder above it
    // that is still there is the one searched, and "Search from:" says so.
    highlight(row);
    becomeCurrent(m_folders->pathOf(row));
}

std::error_code DirectoryTree::setDirectory(const QByteArray& requested) {
    QByteArray dir = QByteArray::fromStdString(Varnolt::expandFileName(requested.toStdString()));
    while (dir.size() > 1 && dir.endsWith('/'))
        dir.chop(1);
    if (const std::error_code error = Varnolt::checkEnterableDirectory(dir.toStdString()))
        return error;
    m_folders->setWay(dir);
    {
        // The way down to it open, and its own subfolders shown.
        const FlagSet quiet(m_highlighting);
        for (QModelIndex i = m_folders->indexFor(dir); i.isValid(); i = i.parent())
            expand(i);
    }
    highlight(m_folders->indexFor(dir));
    if (dir != m_directory)
        becomeCurrent(dir);
    return {};
}

void DirectoryTree::reread() {
    changeFolders([this] { m_folders->refreshAll(); });
}

void DirectoryTree::becomeCurrent(const QByteArray& dir) {
    m_directory = dir;
    m_folders->setWay(dir);
    // The open-folder icon moves with the highlight. (The model is only
    // read here, never changed: this runs inside the view's key handling.)
    const QPersistentModelIndex before = std::exchange(m_currentRow, currentIndex());
    for (const QModelIndex& row : {QModelIndex(before), QModelIndex(m_currentRow)})
        if (row.isValid())
            emit m_folders->dataChanged(row, row, {Qt::DecorationRole});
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
}

void DirectoryTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    if (!m_highlighting && current.isValid())
        Varnolt::runGuarded([&] { choose(current); });
}

void DirectoryTree::choose(const QModelIndex& index) {
    const QByteArray path = m_folders->pathOf(index);
    if (path == m_directory || !isEnabled())
        return;
    if (!m_folders->checkRow(index)) {
        becomeCurrent(path);
        return;
    }
    // The folder went away since the tree was read, or is not the folder it
    // was (a link now). One box at a time: keys that arrive while it is
    // open choose nothing more. The box opens once the key or click that
    // chose the folder is over; the highlight goes back to the current
    // folder meanwhile.
    if (m_choosing)
        return;
    m_choosing = true;
    QMetaObject::invokeMethod(
        this,
        [this, chosen = QPersistentModelIndex(index), path] {
            Varnolt::runGuarded([&] {
                {
                    // One choice at a time until the box is closed.
                    struct Chosen {
                        bool& choosing;
                        ~Chosen() { choosing = false; }
                    } done{m_choosing};
                    const std::error_code error =
                        chosen.isValid()
                            ? m_folders->checkRow(chosen)
                            : std::make_error_code(std::errc::no_such_file_or_directory);
                    if (!error) {
                        // Back meanwhile: it is the folder chosen after all.
                        if (currentIndex() == chosen)
                            becomeCurrent(path);
                        return;
                    }
                    changeFolders([&] {
                        const QModelIndex parent =
                            chosen.isValid() ? chosen.parent() : QModelIndex();
                        if (parent.isValid())
                            m_folders->refresh(parent);
                    });
                    messageBoxes().showError(QString::fromStdString(walkErrorText(
                        error == std::errc::not_a_directory
                            ? std::make_error_code(std::errc::no_such_file_or_directory)
                            : error)));
                }
                // Where the highlight is when the box closes is the folder.
                if (const QModelIndex now = currentIndex(); now.isValid())
                    choose(now);
            });
        },
        Qt::QueuedConnection);
}

QModelIndex DirectoryTree::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const bool left = action == (rightToLeft ? MoveRight : MoveLeft);
    const bool right = action == (rightToLeft ? MoveLeft : MoveRight);
    if (!current.isValid() || (!left && !right))
        return QTreeView::moveCursor(action, modifiers);
    if (left) {
        if (isExpanded(current)) {
            collapse(current);
            return current;
        }
        return current.parent().isValid() ? current.parent() : current;
    }
    if (!isExpanded(current)) {
        expand(current);
        return current;
    }
    const QModelIndex first = model()->index(0, 0, current);
    return first.isValid() ? first : current;
}

void DirectoryTree::keyPressEvent(QKeyEvent* event) {
    // Enter opens (or closes) the highlighted folder; it never starts a
    // search from inside the tree.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (currentIndex().isValid())
            setExpanded(currentIndex(), !isExpanded(currentIndex()));
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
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
    return narrowList(*this, 18);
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
