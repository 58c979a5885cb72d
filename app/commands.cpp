// The commands on the result list: Build List, Delete All, Remove From List.

#include "app/dirwidgets.h"
#include "app/mainwindow.h"
#include "app/resultlist.h"
#include "platform/checked.h"
#include "platform/filesystem.h"
#include "platform/messagebox.h"
#include "platform/messagepump.h"
#include "platform/widgets.h"
#include "printing/prntdlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <exception>

namespace app {

using platform::MessageBoxes;
using platform::TModalResult;
using platform::TMsgDlgType;

TfrmVarnolt::TBusyWindow::TBusyWindow(TfrmVarnolt& Window)
    : W(Window), FSavedCursor(Window.cursor()) {
    W.FDeleting = true;
    W.FStopRun = false;
    W.EnableSearchInputs(false);
    for (QWidget* w : {static_cast<QWidget*>(W.btnBuildList),
                       static_cast<QWidget*>(W.btnDeleteFile), static_cast<QWidget*>(W.BtnRemove),
                       static_cast<QWidget*>(W.BtnPrint), static_cast<QWidget*>(W.ListBox1)})
        w->setEnabled(false);
    for (QAction* a : {W.mnuBuildList, W.FileDelete, W.FileRemove, W.FilePrint1})
        a->setEnabled(false);
    W.setCursor(Qt::WaitCursor);
}

TfrmVarnolt::TBusyWindow::~TBusyWindow() {
    W.setCursor(FSavedCursor);
    for (QWidget* w : {static_cast<QWidget*>(W.btnDeleteFile), static_cast<QWidget*>(W.BtnRemove),
                       static_cast<QWidget*>(W.BtnPrint), static_cast<QWidget*>(W.ListBox1)})
        w->setEnabled(true);
    for (QAction* a : {W.FileDelete, W.FileRemove, W.FilePrint1})
        a->setEnabled(true);
    W.EnableSearchInputs(true);
    // Build List as the selected catalogue entry allows it.
    W.ApplyFileMask();
    W.FDeleting = false;
}

void TfrmVarnolt::EnableSearchInputs(bool On) {
    for (QWidget* w :
         {static_cast<QWidget*>(DriveComboBox1), static_cast<QWidget*>(DirectoryListBox1),
          static_cast<QWidget*>(FileListBox1), static_cast<QWidget*>(chkIncludeSubdirs),
          static_cast<QWidget*>(chkConfirm), static_cast<QWidget*>(chkMatch),
          static_cast<QWidget*>(FileMask1)})
        w->setEnabled(On);
    H1->menuAction()->setEnabled(On);
}

void TfrmVarnolt::CancelSearch() {
    if (!FSearching || !btnBuildList->isEnabled())
        return;
    FileIterator1.SetCancelSearch(true);
    // Disabled until the search has ended: the request cannot be repeated.
    btnBuildList->setEnabled(false);
}

void TfrmVarnolt::btnBuildListClick() {
    if (FSearching) {
        CancelSearch();
        return;
    }
    btnBuildList->setEnabled(false);
    mnuBuildList->setEnabled(false);
    EnableSearchInputs(false);
    FFilesFound = 0;
    FTotalDirs = 0;
    ShowCounters();
    const QCursor savedCursor = cursor();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    FStartDir = DirectoryListBox1->Directory();
    const QStringList masks = SplitMasks(SelectedEntry().MaskList);
    // Entries all begin with the start directory; the list keeps it once.
    QByteArray prefix =
        QByteArray::fromStdString(platform::ExpandFileName(FStartDir.toStdString()));
    if (!prefix.endsWith('/'))
        prefix += '/';
    ListBox1->Model().Clear(prefix);
    ListBox1->setEnabled(false);
    ListBox1->SetFilling(true);
    UpdateListState(false);
    FSearching = true;
    const QString savedCaption = btnBuildList->text();
    btnBuildList->setText(QStringLiteral("&Cancel"));
    btnBuildList->setEnabled(true);
    FSearchSubdirs = chkIncludeSubdirs->isChecked();
    FileIterator1.SetIterateSubDirs(FSearchSubdirs);
    FileIterator1.SetCancelSearch(false);
    FListRoot.reset();

    // A walk that fails is reported, and the end steps still bring the
    // window back to idle with whatever was found.
    try {
        // Every mask walks the directory opened here, whatever happens to
        // its path meanwhile; Delete All later checks that it is still there.
        const platform::TRootDir root =
            platform::TRootDir::Open(FStartDir.toStdString(), platform::TRootDir::ForReading);
        FListRoot = root.Identity();
        for (const QString& mask : masks) {
            if (FileIterator1.CancelSearch())
                break;
            FileIterator1.Run(QFile::encodeName(mask).toStdString(), root);
        }
    } catch (const std::exception& e) {
        ListBox1->Model().FinishAdding();
        MessageBoxes().ShowException(QString::fromUtf8(e.what()));
    }

    ListBox1->Model().FinishAdding();
    ListBox1->SetFilling(false);
    ShowCounters();
    btnBuildList->setEnabled(false);
    UpdateListState(true);
    setCursor(savedCursor);
    QCoreApplication::processEvents();
    EnableSearchInputs(true);
    FSearching = false;
    btnBuildList->setText(savedCaption);
    btnBuildList->setEnabled(true);
    mnuBuildList->setEnabled(true);
}

void TfrmVarnolt::ShowCounters() {
    ShowCounts(FTotalDirs, FFilesFound);
}

void TfrmVarnolt::ShowCounts(std::int32_t TotalDirs, std::int32_t FilesFound) {
    // Each counter starts where it stands and takes the width its number
    // needs. A number too long for the room to its right moves left, up to
    // its heading, and failing that is drawn at the headings' size, so that
    // every digit shows.
    const auto show = [](QLabel* Counter, std::int32_t Value, QLabel* Heading, int Left,
                         int Right) {
        Counter->setText(QString::number(Value));
        const int minLeft =
            Heading->x() + Heading->fontMetrics().horizontalAdvance(Heading->text()) + 3;
        for (const int pixels : {13, 12}) {
            const QFont font = platform::ArialFont(pixels);
            const int width =
                std::max(31, QFontMetrics(font).horizontalAdvance(Counter->text()) + 2);
            const int x = std::min(Left, Right - width);
            if (x >= minLeft || pixels == 12) {
                Counter->setFont(font);
                Counter->setGeometry(std::max(x, minLeft), Counter->y(), width, Counter->height());
                return;
            }
        }
    };
    show(LabelTotDirs, TotalDirs, lblTotDirsHdg, 75, lblFilesFoundHdg->x() - 3);
    show(LabelFilesFound, FilesFound, lblFilesFoundHdg, 231,
         grpResults->contentsRect().right() - 1);
}

void TfrmVarnolt::FileIterator1ProcessDir(const std::string&) {
    FTotalDirs = platform::CheckedAdd<std::int32_t>(FTotalDirs, 1);
}

void TfrmVarnolt::FileIterator1FoundFile(const std::string& FileName, const walker::TSearchRec&) {
    FFilesFound = platform::CheckedAdd<std::int32_t>(FFilesFound, 1);
    ListBox1->Model().Add(FileName);
}

namespace {

bool EndsWithDcu(const QByteArray& Text) {
    return Text.size() >= 4 && Text.right(4).compare(".dcu", Qt::CaseInsensitive) == 0;
}

} // namespace

void TfrmVarnolt::btnDeleteFileClick() {
    TResultListModel& list = ListBox1->Model();
    // Only inside the very directory the list was built in: a start
    // directory (or a directory above it) swapped since then, for a link or
    // anything else, deletes nothing. The directory opened here is used for
    // the whole run.
    std::optional<platform::TRootDir> root;
    try {
        root = platform::TRootDir::Open(FStartDir.toStdString(), platform::TRootDir::ForChanging);
    } catch (const platform::EError&) {
    }
    if (!root || !FListRoot || root->Identity() != *FListRoot) {
        MessageBoxes().MessageDlg(QStringLiteral("The folder ") + DisplayName(FStartDir) +
                                      QStringLiteral(" has changed since the list was built. "
                                                     "Build the list again."),
                                  TMsgDlgType::Error, platform::mbOK, platform::mbOK,
                                  TModalResult::OK);
        return;
    }
    bool stop = false;
    if (!chkConfirm->isChecked()) {
        const TModalResult answer = MessageBoxes().MessageDlg(
            QStringLiteral("Are you sure you want to delete files in the list permanently?"),
            TMsgDlgType::Confirmation, platform::mbYes | platform::mbNo, platform::mbYes,
            TModalResult::No);
        stop = answer != TModalResult::Yes;
    }

    // Deleted entries are flagged and taken out of the list together, so a
    // run over a long list stays linear; the visit order, questions and
    // results are those of taking each one out at once. Before any box is
    // shown the list is brought up to date, so the user sees what is left.
    platform::TFileDeleter deleter(*root);
    std::vector<bool> gone(static_cast<size_t>(list.Count()), false);
    size_t goneCount = 0;
    // Removes the flagged entries; Cursor keeps pointing at the same entry.
    const auto applyRemovals = [&](size_t& Cursor) {
        if (goneCount == 0)
            return;
        size_t before = 0;
        for (size_t k = 0; k < Cursor; ++k)
            before += gone[k] ? 1 : 0;
        list.RemoveFlagged(gone);
        Cursor -= before;
        gone.assign(static_cast<size_t>(list.Count()), false);
        goneCount = 0;
    };

    // The window stays alive during a long run: input is let in at the
    // pace of a search, entries leave the list as they go, and nothing that
    // could act on the list is enabled meanwhile. Closing the window stops
    // the run after the current file.
    size_t i = 0, next = 0; // the entry visited, the one to visit next
    platform::TThrottledPump pump([&] { applyRemovals(next); });
    std::optional<TBusyWindow> busy(std::in_place, *this);

    bool yesToAll = false;
    const auto visit = [&] {
        const QByteArray text = list.Path(static_cast<int>(i));
        bool doDelete = !text.isEmpty();
        if (doDelete && EndsWithDcu(text) && chkMatch->isChecked()) {
            const std::string companion = text.left(text.size() - 4).toStdString() + ".PAS";
            const size_t slash = companion.rfind('/');
            doDelete =
                slash != std::string::npos &&
                deleter.HasCompanion(companion, std::string_view(companion).substr(slash + 1));
        }
        if (doDelete && chkConfirm->isChecked() && !yesToAll) {
            applyRemovals(i);
            const TModalResult answer = MessageBoxes().MessageDlg(
                QStringLiteral("Are you sure you want to delete this file permanently?\n\nFile: ") +
                    DisplayName(text) + QStringLiteral("\n"),
                TMsgDlgType::Confirmation,
                platform::mbYes | platform::mbNo | platform::mbCancel | platform::mbAll,
                platform::mbYes, TModalResult::Cancel);
            yesToAll = answer == TModalResult::All;
            doDelete = answer == TModalResult::Yes || yesToAll;
            stop = answer == TModalResult::Cancel;
        }
        if (!doDelete)
            return;
        const int failure = deleter.Delete(text.toStdString());
        if (failure == 0) {
            gone[i] = true;
            ++goneCount;
            return;
        }
        applyRemovals(i);
        // The read-only hint where it applies, else the real cause. Cancel
        // stops the run: a list whose every file fails must not take one box
        // per entry.
        const QString why = failure == platform::TFileDeleter::kMarkedReadOnly
                                ? QStringLiteral("Make sure it is not marked read-only.")
                                : QString::fromStdString(platform::DeleteFailureReason(failure));
        stop =
            MessageBoxes().MessageDlg(QStringLiteral("Could not delete file: ") +
                                          DisplayName(text) + QStringLiteral("!\n") + why,
                                      TMsgDlgType::Error, platform::mbOK | platform::mbCancel,
                                      platform::mbOK, TModalResult::Cancel) == TModalResult::Cancel;
    };
    while (!stop && next < gone.size()) {
        i = next;
        visit();
        next = i + 1;
        pump.ProcessMessages();
        stop = stop || FStopRun;
    }
    busy.reset();
    size_t end = gone.size();
    applyRemovals(end);
    ListBox1->SetItemIndex(0);
    UpdateListState(true);
    FileListBox1->Update();
}

void TfrmVarnolt::BtnRemoveClick() {
    const int remembered = ListBox1->ItemIndex();
    std::vector<bool> selected(static_cast<size_t>(ListBox1->Count()), false);
    size_t removed = 0;
    for (const QModelIndex& index : ListBox1->selectionModel()->selectedIndexes()) {
        if (index.row() < ListBox1->Count() && !selected[static_cast<size_t>(index.row())]) {
            selected[static_cast<size_t>(index.row())] = true;
            ++removed;
        }
    }
    if (removed == 0) {
        MessageBoxes().MessageDlg(QStringLiteral("Please highlight file(s) to remove first."),
                                  TMsgDlgType::Information, platform::mbOK, platform::mbOK,
                                  TModalResult::OK);
        return;
    }
    ListBox1->Model().RemoveFlagged(selected);
    const int left = ListBox1->Count();
    if (remembered < left)
        ListBox1->SetItemIndex(remembered);
    else if (left >= 2)
        ListBox1->SetItemIndex(left - 1);
    UpdateListState(true);
}

namespace {

class TPrintFacts final : public printing::IPrintFacts {
public:
    explicit TPrintFacts(const TfrmVarnolt& Window) : W(Window) {}
    QString GetIniFileName() const override { return W.GetIniFileName(); }
    QString GetStartDir() const override { return DisplayName(W.GetStartDir()); }
    bool GetSearchSubdirs() const override { return W.GetSearchSubdirs(); }
    QString GetTotalDirs() const override { return W.GetTotalDirs(); }
    QString GetFilesFound() const override { return W.GetFilesFound(); }
    QString GetFilesListed() const override { return W.GetFilesListed(); }
    QString GetAppName() const override { return TfrmVarnolt::GetAppName(); }
    QString GetVersionText() const override { return TfrmVarnolt::GetVersionText(); }
    QString GetCopyright() const override { return TfrmVarnolt::GetCopyright(); }

private:
    const TfrmVarnolt& W;
};

// The result list as the print run reads it: by reference, every entry.
class TResultLines final : public printing::ILineList {
public:
    explicit TResultLines(const TResultListBox& List) : L(List) {}
    int Count() const override { return L.Count(); }
    QString Text(int Index) const override { return L.Text(Index); }

private:
    const TResultListBox& L;
};

} // namespace

void TfrmVarnolt::FilePrint1Click() {
    if (!FPrintFacts) {
        FPrintFacts = std::make_unique<TPrintFacts>(*this);
        FPrintLines = std::make_unique<TResultLines>(*ListBox1);
    }
    printing::frmPrintDialog = new printing::TfrmPrintDialog(*FPrintFacts, nullptr);
    printing::frmPrintDialog->SetResultList(*FPrintLines);
    printing::frmPrintDialog->exec();
}

} // namespace app
