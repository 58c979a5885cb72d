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

class QLabel;

namespace app {

// Shortens a directory for display one step at a time until Fits accepts it:
// the first name after the root becomes "..." (later steps take the next
// name with it), then the root goes leaving ".../" before the final name,
// then only the final name is left.
// "/home/ann/work/src" -> "/.../ann/work/src" -> "/.../work/src" ->
// "/.../src" -> ".../src" -> "src".
QString MinimizeDirName(const QString& Dir, const std::function<bool(const QString&)>& Fits);

// Text for a raw path or name: UTF-8, with replacement characters for bytes
// that are not.
QString DisplayName(const QByteArray& Raw);

class TFileListBox;
class TDriveComboBox;

// A directory tree list in the classic style: the path from the volume's
// root down to the current directory, then the current directory's
// subdirectories (hidden ones and links left out). Opening an entry
// (double-click or Enter) makes it current.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget* Parent = nullptr);

    const QByteArray& Directory() const { return FDirectory; }
    // Makes Dir current; raises EInOutError when it is not a directory
    // that can be entered. Emits Changed when the directory changed.
    void SetDirectory(const QByteArray& Dir);

    void SetFileList(TFileListBox* List) { FFileList = List; }
    void SetDriveCombo(TDriveComboBox* Combo) { FDriveCombo = Combo; }
    // The label receives the directory shortened to fit this list's width.
    void SetDirLabel(QLabel* Label) { FDirLabel = Label; }

signals:
    void Changed();

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void Fill();
    void OpenItem(QListWidgetItem* Item);

    QByteArray FDirectory;
    TFileListBox* FFileList = nullptr;
    TDriveComboBox* FDriveCombo = nullptr;
    QLabel* FDirLabel = nullptr;
};

// The volumes a user picks from, by mount point. Choosing one moves the
// directory list to the directory last chosen on it during this run, else
// to its root.
class TDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget* Parent = nullptr);

    void SetDirList(TDirectoryListBox* List) { FDirList = List; }
    // The volume that holds Dir becomes the selected one; Dir is remembered
    // as that volume's current directory.
    void Follow(const QByteArray& Dir);
    QByteArray Drive() const;
    // Selects Volume and moves the directory list to its current directory.
    void SetDrive(const QByteArray& Volume);
    const QList<QByteArray>& Volumes() const { return FVolumes; }

private:
    void Picked(int Index);

    TDirectoryListBox* FDirList = nullptr;
    QList<QByteArray> FVolumes;
    QHash<QByteArray, QByteArray> FCurrentDirs;
    bool FFollowing = false;
};

// The files of a directory that match a ";"-separated mask list, by the
// walker's own matching and attribute rules.
class TFileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* Parent = nullptr);

    const QString& Mask() const { return FMask; }
    void SetMask(const QString& MaskList);
    void SetDirectory(const QByteArray& Dir);
    // Reads the directory again.
    void Update();

private:
    QString FMask = QStringLiteral("*.*");
    QByteArray FDirectory;
};

} // namespace app
