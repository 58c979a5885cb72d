// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The linked drive, directory and file selectors of the main window: the
// volume selector moves the directory list, the directory list moves the
// file list and writes its shortened directory into a label.

#include <QByteArray>
#include <QComboBox>
#include <QHash>
#include <QListWidget>
#include <QStringList>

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

// A directory tree list in the classic style: the path from the volume's
// root down to the current directory, then the current directory's
// subdirectories (hidden ones and links left out). The highlighted entry is
// the current directory: choosing an entry (a click, the arrow keys, Enter)
// makes it current at once.
class DirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirectoryListBox(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    const QByteArray& directory() const { return m_directory; }
    // Makes dir current, or returns why it is not a directory that can be
    // entered. Emits directoryChanged when the directory changed.
    std::error_code setDirectory(const QByteArray& dir);

    void setFileList(FileListBox* list) { m_fileList = list; }
    void setDriveCombo(DriveComboBox* combo) { m_driveCombo = combo; }
    // The label receives the directory shortened to fit this list's width.
    void setDirLabel(QLabel* label) { m_dirLabel = label; }

signals:
    void directoryChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill();
    void openItem(QListWidgetItem* item);
    void openPath(const QByteArray& path);

    QByteArray m_directory;
    bool m_filling = false;
    bool m_opening = false; // while a choice is applied (its error box open)
    FileListBox* m_fileList = nullptr;
    DriveComboBox* m_driveCombo = nullptr;
    QLabel* m_dirLabel = nullptr;
};

// The volumes a user picks from, by mount point. Choosing one moves the
// directory list to the directory last chosen on it during this run, else
// to its root.
class DriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveComboBox(QWidget* parent = nullptr);

    void setDirList(DirectoryListBox* list) { m_dirList = list; }
    // The volume that holds dir becomes the selected one; dir is remembered
    // as that volume's current directory.
    void follow(const QByteArray& dir);
    QByteArray drive() const;
    // Selects volume and moves the directory list to its current directory.
    std::error_code setDrive(const QByteArray& volume);
    const QList<QByteArray>& volumes() const { return m_volumes; }

private:
    void picked(int index);

    DirectoryListBox* m_dirList = nullptr;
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
