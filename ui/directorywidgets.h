// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The linked drive, folder and file selectors of the main window: the
// volume selector moves the folder tree, the folder tree moves the file
// list and writes its shortened directory into a label.

#include <QByteArray>
#include <QComboBox>
#include <QHash>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QSet>
#include <QStringList>
#include <QTreeView>

#include <functional>
#include <system_error>

class QLabel;

namespace Varnolt {

// Shortens a directory for display one step at a time until fits accepts it:
// the first name after the root becomes "..." (later steps take the next
// name with it), then the root goes leaving ".../" before the final name,
// then only the final name is left.
// "/home/ann/work/src" -> "/.../ann/work/src" -> "/.../work/src" ->
// "/.../src" -> ".../src" -> "src".
QString minimizeDirName(const QString& dir, const std::function<bool(const QString&)>& fits);

class FileListBox;
class DriveComboBox;
class FolderModel;

// The folder tree: every folder from the root down, opened a level at a
// time (Right or a click on the arrow opens, Left closes), with the
// highlighted folder as the current directory. Moving the highlight (arrow
// keys, a click, typing the start of a name) reads nothing but the
// highlighted folder's files; a folder's subfolders are read when it first
// opens, and again when it opens after being closed.
class DirectoryTree : public QTreeView {
    Q_OBJECT
public:
    explicit DirectoryTree(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    const QByteArray& directory() const { return m_directory; }
    // Makes dir current (highlighted, and the way down to it open), or
    // returns why it is not a directory that can be entered. Emits
    // directoryChanged when the directory changed.
    std::error_code setDirectory(const QByteArray& dir);
    // Reads every opened folder again (after files were deleted).
    void reread();
    // Brings the row into view, sideways too: deep folders keep their names
    // in sight in a narrow tree.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    void setFileList(FileListBox* list) { m_fileList = list; }
    void setDriveCombo(DriveComboBox* combo) { m_driveCombo = combo; }
    // The label receives the directory shortened to fit this tree's width.
    void setDirLabel(QLabel* label) { m_dirLabel = label; }

signals:
    void directoryChanged();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Left closes an open folder, else goes to its parent; Right opens a
    // closed folder, else goes to its first subfolder: whatever the tree's
    // sideways scrolling.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    // Makes the highlighted folder current; one that went away is named in
    // a box and its row goes.
    void choose(const QModelIndex& index);
    void becomeCurrent(const QByteArray& dir);
    // Moves the highlight to index without choosing anything.
    void highlight(const QModelIndex& index);
    // Reads folders again (change), then puts the highlight back on the
    // current folder, or makes the nearest folder above it current when it
    // is gone.
    void changeFolders(const std::function<void()>& change);

    FolderModel* m_folders;
    QByteArray m_directory;
    QPersistentModelIndex m_currentRow; // the row shown with the open-folder icon
    bool m_highlighting = false;
    bool m_choosing = false;   // while a choice is applied (its error box open)
    QSet<QByteArray> m_closed; // folders the user closed: read again on opening
    FileListBox* m_fileList = nullptr;
    DriveComboBox* m_driveCombo = nullptr;
    QLabel* m_dirLabel = nullptr;
};

// The volumes a user picks from, by mount point. Choosing one moves the
// folder tree to the directory last chosen on it during this run, else
// to its root.
class DriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveComboBox(QWidget* parent = nullptr);

    void setDirList(DirectoryTree* list) { m_dirList = list; }
    // The volume that holds dir becomes the selected one; dir is remembered
    // as that volume's current directory.
    void follow(const QByteArray& dir);
    QByteArray drive() const;
    // Selects volume and moves the folder tree to its current directory.
    std::error_code setDrive(const QByteArray& volume);
    const QList<QByteArray>& volumes() const { return m_volumes; }

private:
    void picked(int index);

    DirectoryTree* m_dirList = nullptr;
    QList<QByteArray> m_volumes;
    QHash<QByteArray, QByteArray> m_currentDirs;
    bool m_following = false;
};

// The files of a directory that match a ";"-separated mask list, by the
// walker's own matching and attribute rules.
class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    const QString& mask() const { return m_mask; }
    void setMask(const QString& maskList);
    void setDirectory(const QByteArray& dir);
    // Reads the directory again.
    void reread();

private:
    QString m_mask = QStringLiteral("*.*");
    QByteArray m_directory;
};

} // namespace Varnolt
