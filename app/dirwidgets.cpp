/*
 * Provides the widgets for choosing a directory and seeing its files: a directory list, a volume
 * selector and a file list. A call to SetDirectory on the directory list drives the others. It
 * expands and checks the path, refills itself, moves the volume selector to the volume holding it,
 * points the file list at it, shortens the path for its label if one is attached, and emits
 * Changed. The volume selector remembers the last directory seen on each volume and reopens it
 * when that volume is picked. User actions go through RunGuarded, so a directory that cannot be
 * entered is reported rather than escaping the event loop.
 */
#include "app/dirwidgets.h"

#include "app/collation.h"
#include "platform/errors.h"
#include "platform/filesystem.h"
#include "platform/guard.h"
#include "platform/volumes.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>
#include <QStyle>

#include <algorithm>

namespace app {

QString DisplayName(const QByteArray& Raw) {
    return QString::fromUtf8(Raw);
}

// Tries ever shorter forms until Fits accepts one. For "/usr/local/share/doc" it tries
// "/.../local/share/doc", "/.../share/doc", "/.../doc", then ".../doc", and finally returns "doc"
// whether it fits or not.
QString MinimizeDirName(const QString& Dir, const std::function<bool(const QString&)>& Fits) {
    if (Fits(Dir))
        return Dir;
    QStringList names = Dir.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A path of only slashes, such as "/", has no names to drop and comes back unchanged.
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
    // "/usr/lib" gives "/usr". "/usr" has its slash at 0 and a name without any slash gives -1, so
    // both give "/".
    return slash <= 0 ? QByteArray("/") : Dir.left(slash);
}

QByteArray Join(const QByteArray& Dir, const QByteArray& Name) {
    // Keeps the root from doubling its slash: "/" and "usr" give "/usr".
    return Dir.endsWith('/') ? Dir + Name : Dir + '/' + Name;
}
} // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* Parent) : QListWidget(Parent) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* Item) { platform::RunGuarded([&] { OpenItem(Item); }); });
}

void TDirectoryListBox::SetDirectory(const QByteArray& Dir) {
    QByteArray dir = QByteArray::fromStdString(platform::ExpandFileName(Dir.toStdString()));
    // Trailing slashes go, but "/" alone stays, so equal directories compare equal below.
    while (dir.size() > 1 && dir.endsWith('/'))
        dir.chop(1);
    // If this check throws, nothing below has run and the list keeps its old directory.
    platform::CheckEnterableDirectory(dir.toStdString());
    // Setting the same directory again neither refills nor emits Changed.
    if (dir == FDirectory)
        return;
    FDirectory = dir;
    Fill();
    if (FDriveCombo)
        FDriveCombo->Follow(FDirectory);
    if (FFileList)
        FFileList->SetDirectory(FDirectory);
    if (FDirLabel) {
        const QFontMetrics fm(FDirLabel->font());
        const int room = width();
        FDirLabel->setText(MinimizeDirName(DisplayName(FDirectory), [&](const QString& t) {
            return fm.horizontalAdvance(t) <= room;
        }));
    }
    emit Changed();
}

void TDirectoryListBox::Fill() {
    clear();
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    QList<QByteArray> chain;
    // "/usr/lib" yields the chain "/", "/usr", "/usr/lib", with the root first.
    for (QByteArray d = FDirectory;; d = ParentOf(d)) {
        chain.prepend(d);
        if (d == "/")
            break;
    }
    // Each level is indented two blanks deeper than the one above it.
    int depth = 0;
    for (const QByteArray& d : chain) {
        const QByteArray name = d == "/" ? d : d.mid(d.lastIndexOf('/') + 1);
        auto* item =
            new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + DisplayName(name));
        item->setData(PathRole, d);
        addItem(item);
        ++depth;
    }
    // Set before the subdirectories are added, so the current row is the current directory itself.
    setCurrentRow(count() - 1);

    QList<QByteArray> subs;
    const auto listing = platform::TDirListing::Read(FDirectory.toStdString(), true);
    for (const auto& e : listing->Entries())
        if (e.WalkedDirectory())
            subs.append(QByteArray::fromStdString(e.Name));
    SortByCollation(subs);
    for (const QByteArray& s : subs) {
        auto* item =
            new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + DisplayName(s));
        // The full path is kept apart from the indented display text, so the indentation never
        // reaches OpenItem.
        item->setData(PathRole, Join(FDirectory, s));
        addItem(item);
    }
}

void TDirectoryListBox::OpenItem(QListWidgetItem* Item) {
    if (!Item)
        return;
    const QByteArray path = Item->data(PathRole).toByteArray();
    try {
        SetDirectory(path);
    } catch (const platform::EError&) {
        // The directory went away since the list was filled: show what is there now.
        Fill();
        throw;
    }
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        // Return and Enter open the current item as a double-click does; every other key keeps its
        // default handling.
        platform::RunGuarded([&] { OpenItem(currentItem()); });
        Event->accept();
        return;
    }
    QListWidget::keyPressEvent(Event);
}

// ---- volume selector -----------------------------------------------------

TDriveComboBox::TDriveComboBox(QWidget* Parent) : QComboBox(Parent) {
    // The volume list is read once, at construction.
    FVolumes = platform::UserVolumes();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const QByteArray& v : FVolumes)
        addItem(icon, DisplayName(v), v);
    connect(this, qOverload<int>(&QComboBox::activated), this,
            [this](int Index) { platform::RunGuarded([&] { Picked(Index); }); });
}

QByteArray TDriveComboBox::Drive() const {
    return currentData().toByteArray();
}

void TDriveComboBox::Follow(const QByteArray& Dir) {
    const QByteArray volume = platform::VolumeOf(Dir, FVolumes);
    // The remembered directory is what SetDrive reopens later; a volume never followed opens at
    // its own root.
    FCurrentDirs[volume] = Dir;
    const int i = findData(volume);
    if (i >= 0)
        setCurrentIndex(i);
}

void TDriveComboBox::SetDrive(const QByteArray& Volume) {
    const int i = findData(Volume);
    if (i >= 0)
        setCurrentIndex(i);
    if (FDirList)
        FDirList->SetDirectory(FCurrentDirs.value(Volume, Volume));
}

void TDriveComboBox::Picked(int Index) {
    const QByteArray volume = itemData(Index).toByteArray();
    // Captured before SetDrive changes anything, so on failure the selector can return to the
    // volume that still holds the list.
    const QByteArray before = FDirList ? FDirList->Directory() : QByteArray();
    try {
        SetDrive(volume);
    } catch (...) {
        // Keep the selector on the volume that still holds the directory list.
        if (!before.isEmpty())
            Follow(before);
        throw;
    }
}

// ---- file list -----------------------------------------------------------

TFileListBox::TFileListBox(QWidget* Parent) : QListWidget(Parent) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TFileListBox::SetMask(const QString& MaskList) {
    FMask = MaskList;
    Update();
}

void TFileListBox::SetDirectory(const QByteArray& Dir) {
    FDirectory = Dir;
    Update();
}

void TFileListBox::Update() {
    clear();
    // With no directory set yet, the list simply stays empty.
    if (FDirectory.isEmpty())
        return;
    const auto listing = platform::TDirListing::Read(FDirectory.toStdString(), true);
    QList<QByteArray> names;
    QSet<QByteArray> seen;
    // A file that matches several masks is listed once, because seen filters the repeats.
    const QStringList masks = FMask.split(QLatin1Char(';'));
    for (const QString& mask : masks) {
        platform::TSearchRec sr;
        const std::string pattern = QFile::encodeName(mask).toStdString();
        for (int r = platform::FindFirst(listing, pattern, platform::faArchive, sr); r == 0;
             r = platform::FindNext(sr)) {
            const QByteArray n = QByteArray::fromStdString(sr.Name);
            if (!seen.contains(n)) {
                seen.insert(n);
                names.append(n);
            }
        }
    }
    // Sorting happens after the masks are merged, so the order of the masks does not affect the
    // order shown.
    SortByCollation(names);
    for (const QByteArray& n : names)
        addItem(DisplayName(n));
}

} // namespace app
