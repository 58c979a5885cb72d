// The commands on the result list: Build List, Delete All, Remove From List.

#include "core/checked.h"
#include "core/filesystem.h"
#include "core/messagepump.h"
#include "platform/messageboxes.h"
#include "platform/widgets.h"
#include "ui/directorywidgets.h"
#include "ui/mainwindow.h"
#include "ui/printdialog.h"
#include "ui/resultlistview.h"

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

namespace Varnolt {

using Varnolt::DialogType;
using Varnolt::MessageBoxes;
using Varnolt::ModalResult;

MainWindow::BusyWindow::BusyWindow(MainWindow& Window) : W(Window), m_savedCursor(Window.cursor()) {
    W.m_deleting = true;
    W.m_stopRun = false;
    W.EnableSearchInputs(false);
    for (QWidget* w : {static_cast<QWidget*>(W.btnBuildList),
                       static_cast<QWidget*>(W.btnDeleteFile), static_cast<QWidget*>(W.BtnRemove),
                       static_cast<QWidget*>(W.BtnPrint), static_cast<QWidget*>(W.ListBox1)})
        w->setEnabled(false);
    for (QAction* a : {W.mnuBuildList, W.FileDelete, W.FileRemove, W.FilePrint1})
        a->setEnabled(false);
    W.setCursor(Qt::WaitCursor);
}

MainWindow::BusyWindow::~BusyWindow() {
    W.setCursor(m_savedCursor);
    for (QWidget* w : {static_cast<QWidget*>(W.btnDeleteFile), static_cast<QWidget*>(W.BtnRemove),
                       static_cast<QWidget*>(W.BtnPrint), static_cast<QWidget*>(W.ListBox1)})
        w->setEnabled(true);
    for (QAction* a : {W.FileDelete, W.FileRemove, W.FilePrint1})
        a->setEnabled(true);
    W.EnableSearchInputs(true);
    // Build List as the selected catalogue entry allows it.
    W.ApplyFileMask();
    W.m_deleting = false;
}

void MainWindow::EnableSearchInputs(bool On) {
    for (QWidget* w :
         {static_cast<QWidget*>(DriveComboBox1), static_cast<QWidget*>(DirectoryListBox1),
          static_cast<QWidget*>(FileListBox1), static_cast<QWidget*>(chkIncludeSubdirs),
          static_cast<QWidget*>(chkConfirm), static_cast<QWidget*>(chkMatch),
          static_cast<QWidget*>(FileMask1)})
        w->setEnabled(On);
    H1->menuAction()->setEnabled(On);
}

void MainWindow::cancelSearch() {
    if (!m_searching || !btnBuildList->isEnabled())
        return;
    FileIterator1.setCancelSearch(true);
    // Disabled until the search has ended: the request cannot be repeated.
    btnBuildList->setEnabled(false);
}

void MainWindow::btnBuildListClick() {
    if (m_searching) {
        cancelSearch();
        return;
    }
    btnBuildList->setEnabled(false);
    mnuBuildList->setEnabled(false);
    EnableSearchInputs(false);
    m_filesFound = 0;
    m_totalDirs = 0;
    ShowCounters();
    const QCursor savedCursor = cursor();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    m_startDir = DirectoryListBox1->directory();
    const QStringList masks = splitMasks(SelectedEntry().masks);
    // Entries all begin with the start directory; the list keeps it once.
    QByteArray prefix =
        QByteArray::fromStdString(Varnolt::expandFileName(m_startDir.toStdString()));
    if (!prefix.endsWith('/'))
        prefix += '/';
    ListBox1->results().clear(prefix);
    ListBox1->setEnabled(false);
    ListBox1->setFilling(true);
    UpdateListState(false);
    m_searching = true;
    const QString savedCaption = btnBuildList->text();
    btnBuildList->setText(QStringLiteral("&Cancel"));
    btnBuildList->setEnabled(true);
    m_searchSubdirs = chkIncludeSubdirs->isChecked();
    FileIterator1.setIterateSubDirs(m_searchSubdirs);
    FileIterator1.setCancelSearch(false);
    m_listRoot.reset();

    // A walk that fails is reported, and the end steps still bring the
    // window back to idle with whatever was found.
    try {
        // Every mask walks the directory opened here, whatever happens to
        // its path meanwhile; Delete All later checks that it is still there.
        const Varnolt::RootDir root =
            Varnolt::RootDir::open(m_startDir.toStdString(), Varnolt::RootDir::ForReading);
        m_listRoot = root.identity();
        for (const QString& mask : masks) {
            if (FileIterator1.cancelSearch())
                break;
            FileIterator1.run(QFile::encodeName(mask).toStdString(), root);
        }
    } catch (const std::exception& e) {
        ListBox1->results().finishAdding();
        messageBoxes().showError(QString::fromUtf8(e.what()));
    }

    ListBox1->results().finishAdding();
    ListBox1->setFilling(false);
    ShowCounters();
    btnBuildList->setEnabled(false);
    UpdateListState(true);
    setCursor(savedCursor);
    QCoreApplication::processEvents();
    EnableSearchInputs(true);
    m_searching = false;
    btnBuildList->setText(savedCaption);
    btnBuildList->setEnabled(true);
    mnuBuildList->setEnabled(true);
}

void MainWindow::ShowCounters() {
    ShowCounts(m_totalDirs, m_filesFound);
}

void MainWindow::ShowCounts(std::int32_t TotalDirs, std::int32_t FilesFound) {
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
            const QFont font = Varnolt::arialFont(pixels);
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

void MainWindow::FileIterator1ProcessDir(const std::string&) {
    m_totalDirs = Varnolt::checkedAdd<std::int32_t>(m_totalDirs, 1);
}

void MainWindow::FileIterator1FoundFile(const std::string& FileName, const Varnolt::SearchRecord&) {
    m_filesFound = Varnolt::checkedAdd<std::int32_t>(m_filesFound, 1);
    ListBox1->results().add(FileName);
}

namespace {

bool EndsWithDcu(const QByteArray& Text) {
    return Text.size() >= 4 && Text.right(4).compare(".dcu", Qt::CaseInsensitive) == 0;
}

} // namespace

void MainWindow::btnDeleteFileClick() {
    ResultListModel& list = ListBox1->results();
    // Only inside the very directory the list was built in: a start
    // directory (or a directory above it) swapped since then, for a link or
    // anything else, deletes nothing. The directory opened here is used for
    // the whole run.
    std::optional<Varnolt::RootDir> root;
    try {
        root = Varnolt::RootDir::open(m_startDir.toStdString(), Varnolt::RootDir::ForChanging);
    } catch (const Varnolt::Error&) {
    }
    if (!root || !m_listRoot || root->identity() != *m_listRoot) {
        messageBoxes().ask(QStringLiteral("The folder ") + displayName(m_startDir) +
                               QStringLiteral(" has changed since the list was built. "
                                              "Build the list again."),
                           DialogType::Error, Varnolt::mbOK, Varnolt::mbOK, ModalResult::OK);
        return;
    }
    bool stop = false;
    if (!chkConfirm->isChecked()) {
        const ModalResult answer = messageBoxes().ask(
            QStringLiteral("Are you sure you want to delete files in the list permanently?"),
            DialogType::Confirmation, Varnolt::mbYes | Varnolt::mbNo, Varnolt::mbYes,
            ModalResult::No);
        stop = answer != ModalResult::Yes;
    }

    // Deleted entries are flagged and taken out of the list together, so a
    // run over a long list stays linear; the visit order, questions and
    // results are those of taking each one out at once. Before any box is
    // shown the list is brought up to date, so the user sees what is left.
    Varnolt::FileDeleter deleter(*root);
    std::vector<bool> gone(static_cast<size_t>(list.count()), false);
    size_t goneCount = 0;
    // Removes the flagged entries; Cursor keeps pointing at the same entry.
    const auto applyRemovals = [&](size_t& Cursor) {
        if (goneCount == 0)
            return;
        size_t before = 0;
        for (size_t k = 0; k < Cursor; ++k)
            before += gone[k] ? 1 : 0;
        list.removeFlagged(gone);
        Cursor -= before;
        gone.assign(static_cast<size_t>(list.count()), false);
        goneCount = 0;
    };

    // The window stays alive during a long run: input is let in at the
    // pace of a search, entries leave the list as they go, and nothing that
    // could act on the list is enabled meanwhile. Closing the window stops
    // the run after the current file.
    size_t i = 0, next = 0; // the entry visited, the one to visit next
    Varnolt::ThrottledPump pump([&] { applyRemovals(next); });
    std::optional<BusyWindow> busy(std::in_place, *this);

    bool yesToAll = false;
    const auto visit = [&] {
        const QByteArray text = list.path(static_cast<int>(i));
        bool doDelete = !text.isEmpty();
        if (doDelete && EndsWithDcu(text) && chkMatch->isChecked()) {
            const std::string companion = text.left(text.size() - 4).toStdString() + ".PAS";
            const size_t slash = companion.rfind('/');
            doDelete =
                slash != std::string::npos &&
                deleter.hasCompanion(companion, std::string_view(companion).substr(slash + 1));
        }
        if (doDelete && chkConfirm->isChecked() && !yesToAll) {
            applyRemovals(i);
            const ModalResult answer = messageBoxes().ask(
                QStringLiteral("Are you sure you want to delete this file permanently?\n\nFile: ") +
                    displayName(text) + QStringLiteral("\n"),
                DialogType::Confirmation,
                Varnolt::mbYes | Varnolt::mbNo | Varnolt::mbCancel | Varnolt::mbAll, Varnolt::mbYes,
                ModalResult::Cancel);
            yesToAll = answer == ModalResult::All;
            doDelete = answer == ModalResult::Yes || yesToAll;
            stop = answer == ModalResult::Cancel;
        }
        if (!doDelete)
            return;
        const int failure = deleter.remove(text.toStdString());
        if (failure == 0) {
            gone[i] = true;
            ++goneCount;
            return;
        }
        applyRemovals(i);
        // The read-only hint where it applies, else the real cause. Cancel
        // stops the run: a list whose every file fails must not take one box
        // per entry.
        const QString why = failure == Varnolt::FileDeleter::kMarkedReadOnly
                                ? QStringLiteral("Make sure it is not marked read-only.")
                                : QString::fromStdString(Varnolt::deleteFailureReason(failure));
        stop = messageBoxes().ask(QStringLiteral("Could not delete file: ") + displayName(text) +
                                      QStringLiteral("!\n") + why,
                                  DialogType::Error, Varnolt::mbOK | Varnolt::mbCancel,
                                  Varnolt::mbOK, ModalResult::Cancel) == ModalResult::Cancel;
    };
    while (!stop && next < gone.size()) {
        i = next;
        visit();
        next = i + 1;
        pump.processMessages();
        stop = stop || m_stopRun;
    }
    busy.reset();
    size_t end = gone.size();
    applyRemovals(end);
    ListBox1->setCurrentRow(0);
    UpdateListState(true);
    FileListBox1->reread();
}

void MainWindow::BtnRemoveClick() {
    const int remembered = ListBox1->currentRow();
    std::vector<bool> selected(static_cast<size_t>(ListBox1->count()), false);
    size_t removed = 0;
    for (const QModelIndex& index : ListBox1->selectionModel()->selectedIndexes()) {
        if (index.row() < ListBox1->count() && !selected[static_cast<size_t>(index.row())]) {
            selected[static_cast<size_t>(index.row())] = true;
            ++removed;
        }
    }
    if (removed == 0) {
        messageBoxes().ask(QStringLiteral("Please highlight file(s) to remove first."),
                           DialogType::Information, Varnolt::mbOK, Varnolt::mbOK, ModalResult::OK);
        return;
    }
    ListBox1->results().removeFlagged(selected);
    const int left = ListBox1->count();
    if (remembered < left)
        ListBox1->setCurrentRow(remembered);
    else if (left >= 2)
        ListBox1->setCurrentRow(left - 1);
    UpdateListState(true);
}

namespace {

class TPrintFacts final : public Varnolt::IPrintFacts {
public:
    explicit TPrintFacts(const MainWindow& Window) : W(Window) {}
    QString GetIniFileName() const override { return W.GetIniFileName(); }
    QString GetStartDir() const override { return displayName(W.GetStartDir()); }
    bool GetSearchSubdirs() const override { return W.GetSearchSubdirs(); }
    QString GetTotalDirs() const override { return W.GetTotalDirs(); }
    QString GetFilesFound() const override { return W.GetFilesFound(); }
    QString GetFilesListed() const override { return W.GetFilesListed(); }
    QString GetAppName() const override { return MainWindow::GetAppName(); }
    QString GetVersionText() const override { return MainWindow::GetVersionText(); }
    QString GetCopyright() const override { return MainWindow::GetCopyright(); }

private:
    const MainWindow& W;
};

// The result list as the print run reads it: by reference, every entry.
class TResultLines final : public Varnolt::ILineList {
public:
    explicit TResultLines(const ResultListView& List) : L(List) {}
    int count() const override { return L.count(); }
    QString text(int Index) const override { return L.text(Index); }

private:
    const ResultListView& L;
};

} // namespace

void MainWindow::FilePrint1Click() {
    if (!m_printFacts) {
        m_printFacts = std::make_unique<TPrintFacts>(*this);
        m_printLines = std::make_unique<TResultLines>(*ListBox1);
    }
    Varnolt::frmPrintDialog = new Varnolt::PrintDialog(*m_printFacts, nullptr);
    Varnolt::frmPrintDialog->setResultList(*m_printLines);
    Varnolt::frmPrintDialog->exec();
}

} // namespace Varnolt
