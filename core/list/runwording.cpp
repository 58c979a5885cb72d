// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/runwording.h"

#include "deletion/filedeleter.h"
#include "displayname.h"
#include "errors.h"
#include "texts.h"

#include <QLocale>

#include <cctype>
#include <cstring>

namespace Varnolt {

namespace {
QString dataSize(std::int64_t Bytes) {
    return dataSizeText(Bytes);
}

QString filesCount(std::int64_t Files) {
    const QString n = QLocale().toString(qlonglong(Files));
    return Files == 1 ? Texts::tr("%1 file").arg(n) : Texts::tr("%1 files").arg(n);
}

QString foldersCount(std::int64_t Folders) {
    const QString n = QLocale().toString(qlonglong(Folders));
    return Folders == 1 ? Texts::tr("%1 folder").arg(n) : Texts::tr("%1 folders").arg(n);
}

// Heading, then a line "path: why" for each of the first hundred entries
// (a path and an error each), and how many more there are.
template <typename Entry, typename Reason>
QString pathsWithReasons(QString Heading, const std::vector<Entry>& Entries, Reason Why) {
    constexpr size_t kShown = 100;
    for (size_t i = 0; i < Entries.size() && i < kShown; ++i)
        Heading += QStringLiteral("\n") + displayName(Entries[i].path) + QStringLiteral(": ") +
                   QString::fromStdString(Why(Entries[i].error));
    if (Entries.size() > kShown)
        Heading +=
            QStringLiteral("\n") +
            Texts::tr("and %1 more").arg(QLocale().toString(qulonglong(Entries.size() - kShown)));
    return Heading;
}

// Why a Git repository could not be read, in a few words.
std::string gitProblemReason(std::error_code Error) {
    if (Error.category() == programCategory())
        return Error.message();
    switch (Error.value()) {
    case EACCES:
    case EPERM:
        return Texts::tr("you have no permission to read it").toStdString();
    case ENOENT:
        return Texts::tr("a file it needs is missing").toStdString();
    case EFBIG:
        return Texts::tr("a file of it is too large").toStdString();
    case EIO:
        return Texts::tr("the disk could not be read (input/output error)").toStdString();
    default: {
        std::string text = std::strerror(Error.value());
        if (!text.empty())
            text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        return text;
    }
    }
}

// "in /src (Editor backup files)": where a list was found and with what.
QString foundIn(const QString& Dir, const ListFacts& Facts) {
    return Facts.fileType.isEmpty() ? Texts::tr("in %1").arg(Dir)
                                    : Texts::tr("in %1 (%2)").arg(Dir, Facts.fileType);
}
} // namespace

QString entriesText(const ListTally& Tally) {
    if (Tally.folders == 0)
        return filesCount(Tally.files);
    if (Tally.files == 0)
        return foldersCount(Tally.folders);
    return Texts::tr("%1 and %2", "3 files and 2 folders")
        .arg(filesCount(Tally.files), foldersCount(Tally.folders));
}

QString tallyText(const ListTally& Tally) {
    const QString entries = Tally.folders > 0
                                ? Texts::tr("%1 with %2", "2 folders with 1,234 files")
                                      .arg(entriesText(Tally), filesCount(Tally.filesInFolders))
                                : entriesText(Tally);
    return Texts::tr("%1, %2", "3 files, 2.9 kB").arg(entries, dataSize(Tally.bytes));
}

QString sparedText(int Tracked, int Undecided) {
    const QString tracked = QLocale().toString(Tracked), undecided = QLocale().toString(Undecided);
    if (Undecided == 0)
        return Texts::tr("Spared: %1 tracked").arg(tracked);
    if (Tracked == 0)
        return Texts::tr("Spared: %1 that Git could not tell about").arg(undecided);
    return Texts::tr("Spared: %1 tracked, %2 that Git could not tell about")
        .arg(tracked, undecided);
}

QString gitProblemText(const QByteArray& Path, const GitProblem& Problem) {
    QString why = QString::fromStdString(gitProblemReason(Problem.error));
    if (!Problem.detail.empty())
        why += QStringLiteral(" (") + QString::fromStdString(Problem.detail) + QLatin1Char(')');
    return (Problem.ignoreRules
                ? Texts::tr("Could not read Git's ignore rules in %1: %2. Nothing in it is listed.")
                : Texts::tr(
                      "Could not read the Git repository at %1: %2. Nothing in it is listed."))
        .arg(displayName(Path), why);
}

QString gitProblemsSummaryText(size_t Folders) {
    const QString n = QLocale().toString(qulonglong(Folders));
    return Folders == 1
               ? Texts::tr("Git could not be read in %1 folder: nothing in it is listed").arg(n)
               : Texts::tr("Git could not be read in %1 folders: nothing in them is listed").arg(n);
}

QString outsideGitText() {
    return Texts::tr("This folder is not in a Git work tree: Git ignores nothing here.");
}

namespace {
QString reasonWithDetail(const std::string& Reason, const std::string& Detail);
} // namespace

QString deleteSummaryText(bool ToTrash, const DeleteSummary& Summary) {
    // Plain numbers: scripts read this line (in the C locale).
    const QString deleted = QString::number(Summary.deleted),
                  kept = QString::number(Summary.keptWithoutSource),
                  failed = QString::number(Summary.failed), bytes = dataSize(Summary.bytesFreed);
    const QString line =
        ToTrash ? Texts::tr("%1 moved to the trash, %2 kept (no .pas), %3 failed, %4 moved")
                      .arg(deleted, kept, failed, bytes)
                : Texts::tr("%1 deleted, %2 kept (no .pas), %3 failed, %4 freed")
                      .arg(deleted, kept, failed, bytes);
    QString out = line;
    if (Summary.keptTracked > 0)
        out = Texts::tr("%1; %2 kept (tracked by Git since the list was built)")
                  .arg(out, QString::number(Summary.keptTracked));
    if (Summary.keptUndecided > 0)
        out = Texts::tr("%1; %2 kept: Git could not tell")
                  .arg(out, QString::number(Summary.keptUndecided));
    if (Summary.stoppedBy)
        out = Texts::tr("%1; stopped: %2")
                  .arg(out, reasonWithDetail(folderReadFailureReason(Summary.stoppedBy),
                                             Summary.stoppedDetail));
    return out;
}

QString deletionStoppedText(bool ToTrash, const DeleteSummary& Summary) {
    const QString why =
        reasonWithDetail(folderReadFailureReason(Summary.stoppedBy), Summary.stoppedDetail);
    return ToTrash
               ? Texts::tr("Moving to the trash stopped: %1 What was not moved stays in the "
                           "list.")
                     .arg(why)
               : Texts::tr("Deleting stopped: %1 What was not deleted stays in the list.").arg(why);
}

QStringList deletionNotices(const ListFacts& Facts, const ShownNow& Shown) {
    QStringList lines;
    if (!Shown.directory.isEmpty() && Shown.directory != Facts.startDir)
        lines << Texts::tr("This list was built in %1, not in the folder shown now.")
                     .arg(displayName(Facts.startDir));
    if (!Shown.fileType.isEmpty() && Shown.fileType != Facts.fileType)
        lines << Texts::tr("This list was built for %1, not for the file type shown now.")
                     .arg(Facts.fileType);
    return lines;
}

QString confirmAllText(bool ToTrash, const ListTally& Tally, const ListFacts& Facts,
                       const QStringList& Notices) {
    QString text;
    for (const QString& line : Notices)
        text += line + QStringLiteral("\n");
    text += ToTrash ? Texts::tr("Are you sure you want to move files in the list to the trash?")
                    : Texts::tr("Are you sure you want to delete files in the list permanently?");
    const QString found = Texts::tr("%1, found %2", "3 files, 2.9 kB, found in /src")
                              .arg(tallyText(Tally), foundIn(displayName(Facts.startDir), Facts));
    text += QStringLiteral("\n") +
            (Facts.complete
                 ? found
                 : Texts::tr("%1 (the search was cancelled: the list is incomplete)").arg(found));
    return text;
}

QString confirmFileText(bool ToTrash, const QByteArray& Path, std::int64_t Bytes) {
    // A directory listed whole goes with everything in it.
    if (Path.endsWith('/'))
        return (ToTrash ? Texts::tr("Are you sure you want to move this folder and everything "
                                    "in it to the trash?")
                        : Texts::tr("Are you sure you want to delete this folder and "
                                    "everything in it permanently?")) +
               QStringLiteral("\n\n") +
               Texts::tr("Folder: %1 (%2)").arg(displayName(Path), dataSize(Bytes)) +
               QStringLiteral("\n");
    return (ToTrash ? Texts::tr("Are you sure you want to move this file to the trash?")
                    : Texts::tr("Are you sure you want to delete this file permanently?")) +
           QStringLiteral("\n\n") +
           Texts::tr("File: %1 (%2)").arg(displayName(Path), dataSize(Bytes)) +
           QStringLiteral("\n");
}

QString failureText(bool ToTrash, const QByteArray& Path, std::error_code Error) {
    // The read-only hint where it applies, else the real cause.
    const QString why = Error == Errc::MarkedReadOnly
                            ? Texts::tr("Make sure it is not marked read-only.")
                            : QString::fromStdString(deleteFailureReason(Error));
    return (ToTrash ? Texts::tr("Could not move file to the trash: %1!")
                    : Texts::tr("Could not delete file: %1!"))
               .arg(displayName(Path)) +
           QStringLiteral("\n") + why;
}

QString folderChangedText(const QByteArray& StartDir) {
    return Texts::tr("The folder %1 has changed since the list was built. Build the list again.")
        .arg(displayName(StartDir));
}

QString skippedFailuresText(bool ToTrash, const std::vector<SkippedFailure>& Failures) {
    return pathsWithReasons(ToTrash ? Texts::tr("These files could not be moved to the trash:")
                                    : Texts::tr("These files could not be deleted:"),
                            Failures, deleteFailureReason);
}

QString unreadableSummaryText(size_t Folders) {
    const QString n = QLocale().toString(qulonglong(Folders));
    return Folders == 1 ? Texts::tr("%1 folder could not be read").arg(n)
                        : Texts::tr("%1 folders could not be read").arg(n);
}

QString unreadableFoldersText(const std::vector<UnreadableFolder>& Folders) {
    return pathsWithReasons(
        Texts::tr("These folders could not be read, so nothing in them is listed:"), Folders,
        folderReadFailureReason);
}

std::string folderReadFailureReason(std::error_code Error) {
    if (Error.category() != std::generic_category() && Error.category() != std::system_category())
        return errorSentence(Error);
    switch (Error.value()) {
    case EACCES:
    case EPERM:
        return Texts::tr("You have no permission to read it.").toStdString();
    case ELOOP:
    case ENOTDIR:
    case EXDEV:
        return Texts::tr("It was replaced (by a link or a file) during the search.").toStdString();
    case EIO:
        return Texts::tr("The disk could not be read (input/output error).").toStdString();
    default:
        return errorSentence(Error);
    }
}

namespace {
// Why, in a sentence, with what an unexpected failure said of itself.
QString reasonWithDetail(const std::string& Reason, const std::string& Detail) {
    QString why = QString::fromStdString(Reason);
    if (Detail.empty())
        return why;
    if (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    return why + QStringLiteral(" (") + QString::fromStdString(Detail) + QStringLiteral(").");
}
} // namespace

QString searchFailedText(std::error_code Error, const std::string& Detail) {
    return Texts::tr("The search could not go on: %1 The list is incomplete.")
        .arg(reasonWithDetail(folderReadFailureReason(Error), Detail));
}

QString resultsCaption(const ListTally& Tally, const QString& Dir, const ListFacts& Facts,
                       bool Searching) {
    if (Facts.startDir.isEmpty())
        return Texts::tr("Results");
    const QString what = entriesText(Tally), where = foundIn(Dir, Facts);
    if (Searching)
        return Texts::tr("Results: %1 %2, searching").arg(what, where);
    if (!Facts.complete)
        return Texts::tr("Results: %1 %2, incomplete").arg(what, where);
    return Texts::tr("Results: %1 %2", "Results: 308 files in /src").arg(what, where);
}

} // namespace Varnolt
