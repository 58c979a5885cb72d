// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/runwording.h"

#include "checked.h"
#include "deletion/filedeleter.h"
#include "displayname.h"
#include "errors.h"
#include "git/vcsrecords.h"
#include "texts.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Varnolt {

namespace {
// Turns the plain values that a list run, a deletion and an Undo hand back (tallies, filters,
// spared, kept and skipped entries, version-control problems, restore outcomes) into translated
// sentences for the window and the command line. Counts go through the user's locale by QLocale,
// except in the delete summary, which uses plain digits. The helpers in the unnamed namespaces
// (counts, the capped path list, the filter wordings, a reason with its detail) feed the public
// functions. filterParts serves both filtersText and the part-by-part comparison in
// deletionNotices. Known errno values get the program's own wording through ownWords, and any
// other error falls back to errorReason, errorSentence or errorText.
QString dataSize(std::int64_t bytes) {
    return dataSizeText(bytes);
}

// One takes the singular and any other count, 0 included, takes the plural: 0 gives "0 files" and
// 1,234 gives "1,234 files" in an English locale.
QString filesCount(std::int64_t files) {
    const QString n = QLocale().toString(qlonglong(files));
    return files == 1 ? Texts::tr("%1 file").arg(n) : Texts::tr("%1 files").arg(n);
}

QString foldersCount(std::int64_t folders) {
    const QString n = QLocale().toString(qlonglong(folders));
    return folders == 1 ? Texts::tr("%1 folder").arg(n) : Texts::tr("%1 folders").arg(n);
}

// Heading, then a line "path: why" for each of the first hundred entries
// (a path and an error each), and how many more there are.
template <typename Entry, typename Reason>
QString pathsWithReasons(QString heading, const std::vector<Entry>& entries, Reason why) {
    // Caps the lines so a long list stays readable: 250 entries give 100 "path: why" lines and
    // then "and 150 more". With fewer than 100, the size test ends the loop and every entry is
    // shown.
    constexpr size_t kShown = 100;
    for (size_t i = 0; i < entries.size() && i < kShown; ++i)
        heading += QStringLiteral("\n") + displayName(entries[i].path) + QStringLiteral(": ") +
                   QString::fromStdString(why(entries[i].error));
    // The extra line appears only past the cap, so exactly 100 entries give 100 lines and nothing
    // more.
    if (entries.size() > kShown)
        heading +=
            QStringLiteral("\n") +
            Texts::tr("and %1 more").arg(QLocale().toString(qulonglong(entries.size() - kShown)));
    return heading;
}

// Why version control's records could not be read, in a few words.
std::string recordsProblemReason(std::error_code error) {
    // Errors this program words itself get short lowercase phrases, with EACCES and EPERM sharing
    // one. Any other error falls back to errorReason. recordsProblemText puts the phrase after a
    // colon.
    if (const auto words = ownWords(
            error,
            {{EACCES, QT_TRANSLATE_NOOP("Texts", "you have no permission to read it")},
             {EPERM, QT_TRANSLATE_NOOP("Texts", "you have no permission to read it")},
             {ENOENT, QT_TRANSLATE_NOOP("Texts", "a file it needs is missing")},
             {EFBIG, QT_TRANSLATE_NOOP("Texts", "a file of it is too large")},
             {EIO, QT_TRANSLATE_NOOP("Texts", "the disk could not be read (input/output error)")}}))
        return *words;
    return errorReason(error);
}

// "in /src (Editor backup files)": where a list was found and with what.
QString foundIn(const QString& dir, const ListFacts& facts) {
    // An empty file type drops the parenthesis, giving just "in /src".
    return facts.fileType.isEmpty() ? Texts::tr("in %1").arg(dir)
                                    : Texts::tr("in %1 (%2)").arg(dir, facts.fileType);
}

// The filters that leave out what a plain search would list: an age, Skip
// folders, no subfolders; empty when there are none.
QString narrowingText(const ListFilters& filters) {
    // Unlike filterParts, only the filters that narrow a search are named here, and Git sparing is
    // left out. A plain search (subfolders on, age 0, nothing skipped) gives an empty string and
    // so adds nothing to the caption.
    QStringList parts;
    if (!filters.includeSubdirs)
        parts << Texts::tr("without subfolders");
    // An age of 0 or below adds nothing. An age of 1 gets its own singular wording.
    if (filters.olderThanDays == 1)
        parts << Texts::tr("older than 1 day");
    else if (filters.olderThanDays > 1)
        parts << Texts::tr("older than %1 days").arg(QLocale().toString(filters.olderThanDays));
    if (!filters.exclude.isEmpty())
        parts << Texts::tr("skipping %1").arg(filters.exclude.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral(", "));
}
} // namespace

// When no folders are listed, only files are named, so an empty tally reads "0 files". With no
// files, only folders are named. Otherwise both are joined, for example 3 and 2 giving "3 files
// and 2 folders".
QString entriesText(const ListTally& tally) {
    if (tally.folders == 0)
        return filesCount(tally.files);
    if (tally.files == 0)
        return foldersCount(tally.folders);
    return Texts::tr("%1 and %2", "3 files and 2 folders")
        .arg(filesCount(tally.files), foldersCount(tally.folders));
}

// Each named Counter returns inside the switch. The empty string after it is reached only by a
// value outside the named ones.
QString countersCaption(Counter counter) {
    switch (counter) {
    case Counter::TotalDirs:
        return Texts::tr("Total Dirs:");
    case Counter::EntriesFound:
        return Texts::tr("Entries Found:");
    case Counter::Listed:
        return Texts::tr("Listed:");
    }
    return QString();
}

// The %n form with the count as third argument lets a translation choose the plural form that
// suits the count.
QString putBackNotListedText(int entries) {
    return Texts::tr("The list does not show the %n put back: Build List lists them again.", "",
                     entries);
}

QString counterText(std::int64_t count) {
    return QLocale().toString(static_cast<qlonglong>(count));
}

// When folders are listed, the files inside them are added: 3 files, 2 folders and 40 files inside
// read "3 files and 2 folders with 40 files, 2.9 kB". Without folders it reads "3 files, 2.9 kB".
QString tallyText(const ListTally& tally) {
    const QString entries = tally.folders > 0
                                ? Texts::tr("%1 with %2", "2 folders with 1,234 files")
                                      .arg(entriesText(tally), filesCount(tally.filesInFolders))
                                : entriesText(tally);
    return Texts::tr("%1, %2", "3 files, 2.9 kB").arg(entries, dataSize(tally.bytes));
}

// byGit always names the tracked count when nothing is undecided, so (0, 0, 0) reads "Spared: 0
// tracked". (1, 2, 0) names both counts, and (0, 2, 0) names only the undecided ones.
QString sparedText(int tracked, int undecided, int notBuildFolders) {
    const QString trackedText = QLocale().toString(tracked),
                  undecidedText = QLocale().toString(undecided);
    QString byGit;
    if (undecided == 0)
        byGit = Texts::tr("Spared: %1 tracked").arg(trackedText);
    else if (tracked == 0)
        byGit =
            Texts::tr("Spared: %1 that version control could not tell about").arg(undecidedText);
    else
        byGit = Texts::tr("Spared: %1 tracked, %2 that version control could not tell about")
                    .arg(trackedText, undecidedText);
    if (notBuildFolders == 0)
        return byGit;
    const QString n = QLocale().toString(notBuildFolders);
    const QString folders = notBuildFolders == 1
                                ? Texts::tr("%1 folder that may hold sources").arg(n)
                                : Texts::tr("%1 folders that may hold sources").arg(n);
    // When Git spared nothing, byGit is dropped so the text does not read "Spared: 0 tracked, …".
    // (0, 0, 2) gives "Spared: 2 folders that may hold sources", while (1, 0, 2) gives "Spared: 1
    // tracked, 2 folders that may hold sources".
    if (tracked == 0 && undecided == 0)
        return Texts::tr("Spared: %1", "Spared: 2 folders that may hold sources").arg(folders);
    return Texts::tr("%1, %2", "Spared: 1 tracked, 2 folders that may hold sources")
        .arg(byGit, folders);
}

QString notBuildFolderText(const CMakeBuildFolder::Verdict& why) {
    using Finding = CMakeBuildFolder::Finding;
    // Worked out before the switch, but used only by WrittenElsewhere, SourcesInside and
    // MadeBefore.
    const QString folder = displayName(QByteArray::fromStdString(why.folder));
    switch (why.finding) {
    // A folder found to be a build folder has no reason to give, so it breaks out to the empty
    // string.
    case Finding::BuildFolder:
        break;
    case Finding::CacheUnreadable:
        // A cache that cannot be read because of a symbolic-link loop error is worded as a link.
        // Every other read error is given by errorReason.
        if (why.error == std::errc::too_many_symbolic_link_levels)
            return Texts::tr("its CMakeCache.txt is a symbolic link");
        return Texts::tr("its CMakeCache.txt cannot be read: %1")
            .arg(QString::fromStdString(errorReason(why.error)));
    case Finding::NoRecord:
        return Texts::tr("its CMakeCache.txt does not name the folders CMake configured");
    case Finding::WrittenElsewhere:
        return Texts::tr("its CMakeCache.txt was written in %1: it was moved or copied here")
            .arg(folder);
    case Finding::SourcesHere:
        return Texts::tr("CMake was configured in it, among its sources");
    case Finding::SourcesInside:
        return Texts::tr("the sources CMake was configured from, %1, are inside it").arg(folder);
    case Finding::NoCMakeFiles:
        return Texts::tr("it holds no CMakeFiles folder to tell when CMake configured it");
    case Finding::EntriesUnreadable:
        return Texts::tr("what it holds cannot be read: %1")
            .arg(QString::fromStdString(errorReason(why.error)));
    case Finding::NoBirthTimes:
        return Texts::tr("its file system does not keep when files were made, so what was there "
                         "before CMake cannot be told");
    case Finding::MadeBefore:
        return Texts::tr("CMake was configured here from %1, but %2 was there before")
            .arg(folder, displayName(QByteArray::fromStdString(why.entry)));
    }
    return QString();
}

// The tests run from the most specific to the least. A CMake verdict wins, then a record directly
// under the entry, then a record further in, then a tracked file, and last an empty keptBy.
QString sparedReasonText(const SparedEntry& entry) {
    if (entry.cmake)
        return notBuildFolderText(*entry.cmake);
    // What kept a folder is a file version control tracks inside it, or
    // its records (".git", ".hg"): its own (a work tree) or ones further in.
    const QString system = QString::fromLatin1(versionSystemName(entry.system));
    // An example of this case: path "/p/lib/" with keptBy "/p/lib/.git". keptBy starts with the
    // path, and what follows it is the record name, so the folder is itself a work tree.
    if (!entry.keptBy.isEmpty() && entry.keptBy.startsWith(entry.path) &&
        isVersionControlRecord(entry.keptBy.mid(entry.path.size()).toStdString()))
        return Texts::tr("it is a %1 work tree", "it is a Mercurial work tree").arg(system);
    // Tests only the name after the last slash. keptBy "/p/lib/.git" under the spared folder "/p/"
    // names the work tree "/p/lib". A slash at index 0 is not taken, since it would leave an empty
    // folder name.
    if (const qsizetype slash = entry.keptBy.lastIndexOf('/');
        slash > 0 && isVersionControlRecord(entry.keptBy.mid(slash + 1).toStdString()))
        return Texts::tr("it holds the %1 work tree %2", "it holds the Git work tree /p/lib")
            .arg(system, displayName(entry.keptBy.left(slash)));
    // Any other keptBy is a file that version control tracks inside the spared folder, and it is
    // named in full.
    if (!entry.keptBy.isEmpty())
        return Texts::tr("%1 tracks %2", "Git tracks /p/a.bak")
            .arg(system, displayName(entry.keptBy));
    // With an empty keptBy, a path ending in "/" is a folder holding a repository. A path without
    // it is a file tracked itself.
    return entry.path.endsWith('/') ? Texts::tr("it holds a repository")
                                    : Texts::tr("%1 tracks it", "Git tracks it").arg(system);
}

QString sparedEntryText(const SparedEntry& entry) {
    return Texts::tr("spared %1: %2").arg(displayName(entry.path), sparedReasonText(entry));
}

// An unexpected failure's own detail is added in parentheses. Systems other than Git get one
// wording. Git tells a failure to read its ignore rules apart from a failure to read the
// repository.
QString recordsProblemText(const QByteArray& path, const RecordsProblem& problem) {
    QString why = QString::fromStdString(recordsProblemReason(problem.error));
    if (!problem.detail.empty())
        why += QStringLiteral(" (") + QString::fromStdString(problem.detail) + QLatin1Char(')');
    if (problem.system != VersionSystem::Git)
        return Texts::tr("Could not read the %1 work tree at %2: %3. Nothing in it is listed.",
                         "Could not read the Mercurial work tree at /p: ...")
            .arg(QString::fromLatin1(versionSystemName(problem.system)), displayName(path), why);
    return (problem.ignoreRules
                ? Texts::tr("Could not read Git's ignore rules in %1: %2. Nothing in it is listed.")
                : Texts::tr(
                      "Could not read the Git repository at %1: %2. Nothing in it is listed."))
        .arg(displayName(path), why);
}

// Counts by system with a linear search rather than sorting, so the parts follow the order the
// systems were first met. Git, Mercurial, Git give "Git could not be read in 2 folders: …;
// Mercurial could not be read in 1 folder: …".
QString
recordsProblemsSummaryText(const std::vector<std::pair<QByteArray, RecordsProblem>>& problems) {
    // One part per system, in the order they were met.
    std::vector<std::pair<VersionSystem, size_t>> counts;
    for (const auto& problem : problems) {
        const VersionSystem system = problem.second.system;
        const auto known = std::find_if(counts.begin(), counts.end(),
                                        [system](const auto& c) { return c.first == system; });
        if (known == counts.end())
            counts.emplace_back(system, 1);
        else
            ++known->second;
    }
    QStringList parts;
    for (const auto& [system, folders] : counts) {
        const QString name = QString::fromLatin1(versionSystemName(system)),
                      n = QLocale().toString(qulonglong(folders));
        parts << (folders == 1
                      ? Texts::tr("%1 could not be read in %2 folder: nothing in it is listed",
                                  "Mercurial could not be read in 1 folder")
                            .arg(name, n)
                      : Texts::tr("%1 could not be read in %2 folders: nothing in them is listed",
                                  "Git could not be read in 2 folders")
                            .arg(name, n));
    }
    return parts.join(QStringLiteral("; "));
}

QString outsideGitText() {
    return Texts::tr("This folder is not in a Git work tree: Git ignores nothing here.");
}

namespace {
// Declared ahead because the deletion texts below use it before its definition further down.
QString reasonWithDetail(const std::string& reason, const std::string& detail);
} // namespace

// The counts use QString::number, not QLocale, so the digits have no grouping whatever the locale.
// The byte size still goes through dataSize.
QString deleteSummaryText(bool toTrash, const DeleteSummary& summary) {
    // Plain numbers: scripts read this line (in the C locale).
    const QString deleted = QString::number(summary.deleted),
                  kept = QString::number(summary.keptWithoutSource),
                  failed = QString::number(summary.failed), bytes = dataSize(summary.bytesFreed);
    // What the Match rule kept is said only where it looked at units.
    QString out;
    // The Match rule's kept count appears only when the rule looked at compiled units, so a run
    // without it does not show "0 kept (no .pas)".
    if (summary.matchApplied)
        out = toTrash ? Texts::tr("%1 moved to the trash, %2 kept (no .pas), %3 failed, %4 moved")
                            .arg(deleted, kept, failed, bytes)
                      : Texts::tr("%1 deleted, %2 kept (no .pas), %3 failed, %4 freed")
                            .arg(deleted, kept, failed, bytes);
    else
        out = toTrash ? Texts::tr("%1 moved to the trash, %2 failed, %3 moved")
                            .arg(deleted, failed, bytes)
                      : Texts::tr("%1 deleted, %2 failed, %3 freed").arg(deleted, failed, bytes);
    // Each non-zero kept count is appended in a fixed order: tracked, undecided, changed, then
    // cancelled, then stopped. With 5 deleted, 1 failed and 2 changed, this reads "5 deleted, 1
    // failed, … freed; 2 kept (changed since the list was built)".
    if (summary.keptTracked > 0)
        out = Texts::tr("%1; %2 kept (tracked by version control since the list was built)")
                  .arg(out, QString::number(summary.keptTracked));
    if (summary.keptUndecided > 0)
        out = Texts::tr("%1; %2 kept: version control could not tell")
                  .arg(out, QString::number(summary.keptUndecided));
    if (summary.keptChanged > 0)
        out = Texts::tr("%1; %2 kept (changed since the list was built)")
                  .arg(out, QString::number(summary.keptChanged));
    if (summary.cancelled)
        out = Texts::tr("%1; cancelled").arg(out);
    // An error_code is true only when it holds a non-zero value, so a run that was not stopped
    // adds nothing.
    if (summary.stoppedBy)
        out = Texts::tr("%1; stopped: %2")
                  .arg(out, reasonWithDetail(folderReadFailureReason(summary.stoppedBy),
                                             summary.stoppedDetail));
    return out;
}

QString deletionStoppedText(bool toTrash, const DeleteSummary& summary) {
    // The reason is a whole sentence ending in a period, so the template puts the next sentence
    // straight after "%1" with no punctuation of its own.
    const QString why =
        reasonWithDetail(folderReadFailureReason(summary.stoppedBy), summary.stoppedDetail);
    return toTrash
               ? Texts::tr("Moving to the trash stopped: %1 What was not moved stays in the "
                           "list.")
                     .arg(why)
               : Texts::tr("Deleting stopped: %1 What was not deleted stays in the list.").arg(why);
}

namespace {
// Each filter in words: subfolders, age, Skip folders, Git sparing.
QStringList filterParts(const ListFilters& filters) {
    // Always gives four parts in the same order, defaults included. deletionNotices depends on
    // this when it compares two of these lists by index.
    QStringList parts;
    parts << (filters.includeSubdirs ? Texts::tr("with subfolders")
                                     : Texts::tr("without subfolders"));
    parts << (filters.olderThanDays > 0
                  ? (filters.olderThanDays == 1
                         ? Texts::tr("older than 1 day")
                         : Texts::tr("older than %1 days")
                               .arg(QLocale().toString(filters.olderThanDays)))
                  : Texts::tr("any age"));
    parts << (filters.exclude.isEmpty()
                  ? Texts::tr("no skipped folders")
                  : Texts::tr("skipping %1").arg(filters.exclude.join(QStringLiteral(", "))));
    parts << (filters.spareTracked ? Texts::tr("tracked files spared")
                                   : Texts::tr("tracked files not spared"));
    return parts;
}
} // namespace

QString filtersText(const ListFilters& filters) {
    return filterParts(filters).join(QStringLiteral(", "));
}

// An empty shown directory or file type, or absent shown filters, are skipped, so the command line
// gets no notices. Each mismatch adds its own line.
QStringList deletionNotices(const ListFacts& facts, const ShownNow& shown) {
    QStringList lines;
    if (!shown.directory.isEmpty() && shown.directory != facts.startDir)
        lines << Texts::tr("This list was built in %1, not in the folder shown now.")
                     .arg(displayName(facts.startDir));
    if (!shown.fileType.isEmpty() && shown.fileType != facts.fileType)
        lines << Texts::tr("This list was built for %1, not for the file type shown now.")
                     .arg(facts.fileType);
    if (shown.filters && *shown.filters != facts.filters) {
        // The filters that differ, as built and as shown.
        const QStringList built = filterParts(facts.filters), now = filterParts(*shown.filters);
        QStringList was, is;
        // Both lists come from filterParts and so hold four parts each, which keeps now[i] in
        // range. An example: built "older than 30 days" and shown "older than 90 days", with the
        // rest equal, names only those two parts.
        for (qsizetype i = 0; i < built.size(); ++i)
            if (built[i] != now[i]) {
                was << built[i];
                is << now[i];
            }
        lines << Texts::tr("This list was built %1; the window now shows %2.",
                           "built older than 30 days; the window now shows older than 90 days")
                     .arg(was.join(QStringLiteral(", ")), is.join(QStringLiteral(", ")));
    }
    return lines;
}

// Notices come first, one per line. The question follows, worded by scope and by trash or
// permanent deletion, then the tally and where it was found, and last every filter. The list is
// marked incomplete when its search did not run to its end.
QString confirmAllText(bool toTrash, const ListTally& tally, const ListFacts& facts,
                       const QStringList& notices, DeleteScope scope) {
    QString text;
    for (const QString& line : notices)
        text += line + QStringLiteral("\n");
    if (scope == DeleteScope::Selected)
        text += toTrash
                    ? Texts::tr("Are you sure you want to move the selected files to the trash?")
                    : Texts::tr("Are you sure you want to delete the selected files permanently?");
    else
        text += toTrash
                    ? Texts::tr("Are you sure you want to move files in the list to the trash?")
                    : Texts::tr("Are you sure you want to delete files in the list permanently?");
    const QString found = Texts::tr("%1, found %2", "3 files, 2.9 kB, found in /src")
                              .arg(tallyText(tally), foundIn(displayName(facts.startDir), facts));
    text += QStringLiteral("\n") +
            (facts.complete
                 ? found
                 : Texts::tr("%1 (the search was cancelled: the list is incomplete)").arg(found));
    text += QStringLiteral("\n") + Texts::tr("Filters: %1").arg(filtersText(facts.filters));
    return text;
}

// A path ending in "/" is a folder listed whole, so its question warns that everything in it goes
// too.
QString confirmFileText(bool toTrash, const QByteArray& path, std::int64_t bytes) {
    // A directory listed whole goes with everything in it.
    if (path.endsWith('/'))
        return (toTrash ? Texts::tr("Are you sure you want to move this folder and everything "
                                    "in it to the trash?")
                        : Texts::tr("Are you sure you want to delete this folder and "
                                    "everything in it permanently?")) +
               QStringLiteral("\n\n") +
               Texts::tr("Folder: %1 (%2)").arg(displayName(path), dataSize(bytes)) +
               QStringLiteral("\n");
    return (toTrash ? Texts::tr("Are you sure you want to move this file to the trash?")
                    : Texts::tr("Are you sure you want to delete this file permanently?")) +
           QStringLiteral("\n\n") +
           Texts::tr("File: %1 (%2)").arg(displayName(path), dataSize(bytes)) +
           QStringLiteral("\n");
}

QString brakeText(bool toTrash, const ListTally& tally, const ListFacts& facts) {
    // Clamped to at least 1 so that a search that met nothing does not divide by zero. The clamped
    // value is also the total shown.
    const qint64 met = std::max<qint64>(facts.met, 1);
    // Integer division truncates, and the share is capped at 100 because a tally can exceed what
    // was met. 1,234 of 1,300 gives 123,400 / 1,300 = 94. With 5 entries and 0 met, met becomes 1
    // and the share is 100.
    const int share = static_cast<int>(std::min<qint64>(100, tally.entries() * 100 / met));
    const QString taken =
        Texts::tr("This takes %1 of the %2 entries the search met in %3 (%4%).",
                  "1,234 of the 1,300 entries ... (95%)")
            .arg(QLocale().toString(qlonglong(tally.entries())), QLocale().toString(qlonglong(met)),
                 displayName(facts.startDir), QLocale().toString(share));
    return taken + QStringLiteral("\n") +
           (toTrash ? Texts::tr("Most of this folder would go. Move all of it to the trash?")
                    : Texts::tr("Most of this folder would go. Delete all of it permanently?"));
}

QString keptReasonText(std::error_code reason, const ListFacts& facts) {
    // NewerNow is worded with the list's own age only when an age was set. Otherwise, and for
    // every other reason, errorText gives the words.
    if (reason == Errc::NewerNow && facts.filters.olderThanDays > 0)
        return facts.filters.olderThanDays == 1
                   ? Texts::tr("newer than 1 day now")
                   : Texts::tr("newer than %1 days now")
                         .arg(QLocale().toString(facts.filters.olderThanDays));
    return QString::fromStdString(errorText(reason));
}

QString keptEntryText(const KeptEntry& entry, const ListFacts& facts) {
    return Texts::tr("kept %1: %2", "kept /src/a.bak: changed since the list was built")
        .arg(displayName(entry.path), keptReasonText(entry.reason, facts));
}

QString failureText(bool toTrash, const QByteArray& path, std::error_code error) {
    // The read-only hint where it applies, else the real cause.
    const QString why = error == Errc::MarkedReadOnly
                            ? Texts::tr("Make sure it is not marked read-only.")
                            : QString::fromStdString(deleteFailureReason(error));
    return (toTrash ? Texts::tr("Could not move file to the trash: %1!")
                    : Texts::tr("Could not delete file: %1!"))
               .arg(displayName(path)) +
           QStringLiteral("\n") + why;
}

QString folderChangedText(const QByteArray& startDir) {
    return Texts::tr("The folder %1 has changed since the list was built. Build the list again.")
        .arg(displayName(startDir));
}

QString skippedFailuresText(bool toTrash, const std::vector<SkippedFailure>& failures) {
    // Each failure's error is worded by deleteFailureReason, and only the first hundred are shown.
    return pathsWithReasons(toTrash ? Texts::tr("These files could not be moved to the trash:")
                                    : Texts::tr("These files could not be deleted:"),
                            failures, deleteFailureReason);
}

QString unreadableSummaryText(size_t folders) {
    const QString n = QLocale().toString(qulonglong(folders));
    return folders == 1 ? Texts::tr("%1 folder could not be read").arg(n)
                        : Texts::tr("%1 folders could not be read").arg(n);
}

QString unreadableFoldersText(const std::vector<UnreadableFolder>& folders) {
    return pathsWithReasons(
        Texts::tr("These folders could not be read, so nothing in them is listed:"), folders,
        folderReadFailureReason);
}

std::string folderReadFailureReason(std::error_code error) {
    // A link loop, a non-folder and a cross-device error are all worded as the folder being
    // replaced during the search. These sentences end in a period because they stand alone in
    // templates such as "stopped: %1". Other errors fall back to errorSentence.
    const char* replaced =
        QT_TRANSLATE_NOOP("Texts", "It was replaced (by a link or a file) during the search.");
    if (const auto words = ownWords(
            error, {{EACCES, QT_TRANSLATE_NOOP("Texts", "You have no permission to read it.")},
                    {EPERM, QT_TRANSLATE_NOOP("Texts", "You have no permission to read it.")},
                    {ELOOP, replaced},
                    {ENOTDIR, replaced},
                    {EXDEV, replaced},
                    {EIO, QT_TRANSLATE_NOOP("Texts",
                                            "The disk could not be read (input/output error).")}}))
        return *words;
    return errorSentence(error);
}

namespace {
// Why, in a sentence, with what an unexpected failure said of itself.
QString reasonWithDetail(const std::string& reason, const std::string& detail) {
    QString why = QString::fromStdString(reason);
    if (detail.empty())
        return why;
    // The closing period is moved after the detail: "You have no permission to read it." with
    // detail "x" becomes "You have no permission to read it (x)."
    if (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    return why + QStringLiteral(" (") + QString::fromStdString(detail) + QStringLiteral(").");
}
} // namespace

QString searchFailedText(std::error_code error, const std::string& detail) {
    // The reason already ends in a period, so "The list is incomplete." follows it directly.
    return Texts::tr("The search could not go on: %1 The list is incomplete.")
        .arg(reasonWithDetail(folderReadFailureReason(error), detail));
}

QString resultsCaption(const ListTally& tally, const QString& dir, const ListFacts& facts,
                       bool searching) {
    // Without a start directory there is nothing to describe, so the caption is the bare word.
    if (facts.startDir.isEmpty())
        return Texts::tr("Results");
    const QString what = entriesText(tally);
    // Uses dir as the caller passes it, not facts.startDir.
    QString where = foundIn(dir, facts);
    if (const QString narrowing = narrowingText(facts.filters); !narrowing.isEmpty())
        where = Texts::tr("%1, %2", "in /src (Editor backup files), older than 30 days")
                    .arg(where, narrowing);
    // Searching is checked before completeness, so a list still being built reads "searching",
    // never "incomplete". A finished list, say one cut short by cancelling, gets "Results: 308
    // files in /src (Editor backup files), older than 30 days, incomplete".
    if (searching)
        return Texts::tr("Results: %1 %2, searching").arg(what, where);
    if (!facts.complete)
        return Texts::tr("Results: %1 %2, incomplete").arg(what, where);
    return Texts::tr("Results: %1 %2", "Results: 308 files in /src").arg(what, where);
}

namespace {
ListTally tallyOf(const std::vector<TrashedEntry>& entries) {
    ListTally tally;
    for (const TrashedEntry& e : entries) {
        // An entry marked as a directory counts as a folder, any other as a file. The bytes are
        // summed through saturatingAdd.
        ++(e.directory ? tally.folders : tally.files);
        tally.bytes = saturatingAdd(tally.bytes, e.bytes);
    }
    return tally;
}

QString whenText(std::int64_t when) {
    // The record's time is taken as seconds since the epoch and shown in the locale's short date
    // and time format.
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(when), QLocale::ShortFormat);
}
} // namespace

QString undoQuestionText(const UndoRecord& record) {
    const ListTally tally = tallyOf(record.entries);
    return Texts::tr("Put back %1, %2, moved to the trash on %3?", "Put back 3 files, 2.9 kB, ...")
        .arg(entriesText(tally), dataSize(tally.bytes), whenText(record.when));
}

QString undoUnavailableText(const UndoRecord& record, std::error_code error) {
    // A record that could not be read is reported first. Then comes a last clean-up that deleted
    // permanently, and last the case where there is nothing to undo.
    if (error)
        return Texts::tr("Nothing can be undone: the record of the last clean-up cannot be read "
                         "(%1).")
            .arg(QString::fromStdString(errorText(error)));
    if (record.permanent)
        return Texts::tr("The last clean-up deleted for good: it cannot be undone. Move to Trash "
                         "makes a clean-up that can be.");
    return Texts::tr("Nothing to undo: the last clean-up that moved files to the trash was put "
                     "back, or there was none.");
}

QString restoreSummaryText(const RestoreOutcome& outcome) {
    QString text =
        outcome.restored == 0
            ? Texts::tr("Nothing was put back.")
            : Texts::tr("Put back %1 (%2).", "Put back 12 entries (3.4 MB).")
                  .arg(outcome.restored == 1
                           ? Texts::tr("1 entry")
                           : Texts::tr("%1 entries").arg(QLocale().toString(outcome.restored)),
                       dataSize(outcome.bytes));
    int taken = 0, gone = 0, failed = 0;
    // Sorts each entry not put back into one of three counts. Any problem other than PlaceTaken or
    // GoneFromTrash counts as failed.
    for (const NotRestored& n : outcome.notRestored)
        ++(n.problem == RestoreProblem::PlaceTaken      ? taken
           : n.problem == RestoreProblem::GoneFromTrash ? gone
                                                        : failed);
    // Each non-zero count and flag adds a sentence in a fixed order, so a fully successful restore
    // reads just "Put back 12 entries (3.4 MB).".
    if (taken > 0)
        text += QLatin1Char(' ') + Texts::tr("Kept in the trash, their place being taken: %1.")
                                       .arg(QLocale().toString(taken));
    if (gone > 0)
        text += QLatin1Char(' ') +
                Texts::tr("No longer in the trash: %1.").arg(QLocale().toString(gone));
    if (failed > 0)
        text += QLatin1Char(' ') +
                Texts::tr("Could not be put back: %1.").arg(QLocale().toString(failed));
    if (outcome.alreadyBack > 0)
        text += QLatin1Char(' ') + Texts::tr("Back in their places already: %1.")
                                       .arg(QLocale().toString(outcome.alreadyBack));
    if (outcome.superseded)
        text += QLatin1Char(' ') + Texts::tr("Another clean-up was recorded after the question: "
                                             "Undo again to put that one back.");
    if (outcome.cancelled)
        text += QLatin1Char(' ') +
                Texts::tr("Cancelled: the rest stays in the trash for the next Undo.");
    if (outcome.error)
        text += QLatin1Char(' ') + Texts::tr("The record of the clean-up could not be kept: %1.")
                                       .arg(QString::fromStdString(errorText(outcome.error)));
    return text;
}

QString notRestoredText(const NotRestored& entry) {
    const QString path = displayName(QByteArray::fromStdString(entry.entry.originalPath));
    switch (entry.problem) {
    case RestoreProblem::GoneFromTrash:
        return Texts::tr("%1 is no longer in the trash.").arg(path);
    case RestoreProblem::PlaceTaken:
        return Texts::tr("%1 stays in the trash: something else is in its place.").arg(path);
    case RestoreProblem::Failed:
        // Only the failures with their own wording return here. A foreign-owner or
        // writable-by-others error without a named folder breaks out to the generic sentence with
        // errorText.
        if (entry.error == std::errc::too_many_symbolic_link_levels)
            return Texts::tr("%1 stays in the trash: a folder on its way is a link now.").arg(path);
        if (entry.error == Errc::FolderOfAnotherUser && !entry.folder.empty())
            return Texts::tr("%1 stays in the trash: %2 on its way belongs to another user.")
                .arg(path, displayName(QByteArray::fromStdString(entry.folder)));
        if (entry.error == Errc::FolderWritableByOthers && !entry.folder.empty())
            return Texts::tr("%1 stays in the trash: other users may write to %2 on its way.")
                .arg(path, displayName(QByteArray::fromStdString(entry.folder)));
        break;
    }
    return Texts::tr("%1 stays in the trash: %2")
        .arg(path, QString::fromStdString(errorText(entry.error)));
}

} // namespace Varnolt
