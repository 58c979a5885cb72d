// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cleanupsession.h"

#include "core/checked.h"
#include "core/displayname.h"
#include "core/errors.h"
#include "core/filedeleter.h"
#include "core/gitrepository.h"
#include "core/texts.h"
#include "core/trash.h"
#include "core/treewalker.h"
#include "core/vcsrecords.h"
#include "core/versioncontrol.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <fcntl.h>
#include <sys/stat.h>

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
        Heading += QStringLiteral("\n") +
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
    return ToTrash ? Texts::tr("Moving to the trash stopped: %1 What was not moved stays in the "
                               "list.")
                         .arg(why)
                   : Texts::tr("Deleting stopped: %1 What was not deleted stays in the list.")
                         .arg(why);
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

bool isCompiledUnit(const QByteArray& Path) {
    return Path.size() >= 4 && Path.right(4).compare(".dcu", Qt::CaseInsensitive) == 0;
}

QByteArray sourceOfUnit(const QByteArray& Path) {
    return Path.left(Path.size() - 4) + ".PAS";
}

std::optional<int> currentRowAfterRemoval(int Current, const std::vector<bool>& Removed) {
    int left = 0, before = 0;
    for (size_t i = 0; i < Removed.size(); ++i) {
        if (Removed[i])
            continue;
        ++left;
        if (static_cast<int>(i) < Current)
            ++before;
    }
    if (left == 0 || Current < 0)
        return std::nullopt;
    // The rows before the current one that stay come first; the next row is
    // the one after it (after its block, when it went), or the last.
    return std::min(before, left - 1);
}

// ---- runs -------------------------------------------------------------------

// A deletion in progress: the entries it may visit, and what it did so far
// for the session's thread to show.
struct CleanupSession::DeletionRun {
    DeleteOptions options;
    ListFacts facts;
    QStringList notices;
    std::shared_ptr<const ListSnapshot> list;

    std::mutex mutex;
    std::vector<int> gone; // deleted since the list last caught up
    // The session's thread only: entries already taken out of the list.
    std::vector<bool> taken;
    // The run's thread only, until it ends.
    std::vector<SkippedFailure> skipped;
};

// The run's questions, asked on the session's thread with the list brought
// up to date first, so the user sees what is left. A run on the session's
// own thread asks directly.
class CleanupSession::AskOnSessionThread final : public DeletionQuestions {
public:
    AskOnSessionThread(CleanupSession& Session, DeletionQuestions& Target)
        : m_session(Session), m_target(Target), m_abandoned(Session.m_abandoned) {}

    bool confirmAll(const QString& Text) override {
        return ask<bool>([=] { return m_target.confirmAll(Text); }, false);
    }
    void inform(const QString& Text) override {
        ask<bool>(
            [=] {
                m_target.inform(Text);
                return true;
            },
            true);
    }
    Answer confirmFile(const QByteArray& Path, const QString& Text) override {
        return ask<Answer>([=] { return m_target.confirmFile(Path, Text); }, Answer::Cancel);
    }
    AfterFailure failed(const QByteArray& Path, std::error_code Error,
                        const QString& Text) override {
        return ask<AfterFailure>([=] { return m_target.failed(Path, Error, Text); },
                                 AfterFailure::Stop);
    }
    void folderChanged(const QString& Text) override {
        ask<bool>(
            [=] {
                m_target.folderChanged(Text);
                return true;
            },
            true);
    }

private:
    // Abandoned gives Fallback: the session went away before the answer.
    template <typename R, typename F> R ask(F Question, R Fallback) {
        if (QThread::currentThread() == m_session.thread()) {
            m_session.applyDeletions();
            return Question();
        }
        struct Slot {
            std::mutex mutex;
            std::condition_variable answered;
            std::optional<R> answer;
        };
        auto slot = std::make_shared<Slot>();
        CleanupSession* session = &m_session;
        QMetaObject::invokeMethod(
            &m_session,
            [session, slot, Question] {
                session->applyDeletions();
                const R answer = Question();
                std::lock_guard<std::mutex> lock(slot->mutex);
                slot->answer = answer;
                slot->answered.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock<std::mutex> lock(slot->mutex);
        while (!slot->answer && !m_abandoned->load())
            slot->answered.wait_for(lock, std::chrono::milliseconds(50));
        return slot->answer ? *slot->answer : Fallback;
    }

    CleanupSession& m_session;
    DeletionQuestions& m_target;
    std::shared_ptr<std::atomic<bool>> m_abandoned;
};

// What the walk finds goes into the list's collector, one lane per thread
// of the walk, and into the counters.
class CleanupSession::SearchSink final : public WalkSink {
public:
    SearchSink(CleanupSession& Session, const std::string& Root)
        : m_session(Session), m_root(Root) {}
    void entered(int, std::string_view) override {
        m_session.m_totalDirs.fetch_add(1, std::memory_order_relaxed);
    }
    void found(int Lane, std::string_view Dir, std::string_view Name,
               const FileFacts& Facts) override {
        m_session.m_results.collector().add(Lane, Dir, Name, Facts);
        m_session.m_filesFound.fetch_add(1, std::memory_order_relaxed);
    }
    void unreadable(int, std::string_view Dir, std::error_code Error) override {
        const QByteArray path = QByteArray::fromStdString(
            Dir.empty() ? m_root.substr(0, m_root.size() - 1) : m_root + std::string(Dir));
        std::lock_guard<std::mutex> lock(m_session.m_unreadableMutex);
        m_session.m_unreadable.push_back({path, Error});
    }
    void step() override { m_session.step(); }
    void spared(int) override { m_session.m_spared.fetch_add(1, std::memory_order_relaxed); }
    void undecided(int) override { m_session.m_undecided.fetch_add(1, std::memory_order_relaxed); }

private:
    CleanupSession& m_session;
    const std::string& m_root;
};

CleanupSession::CleanupSession(QObject* Parent)
    : QObject(Parent), m_abandoned(std::make_shared<std::atomic<bool>>(false)) {
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        QElapsedTimer cost;
        cost.start();
        // A list that cannot take more (its store full) stops the run, and
        // the run's end says why: nothing escapes into the event loop.
        try {
            refresh();
        } catch (...) {
            m_refreshFailure = errorOfException(std::current_exception(), m_failureDetail);
            m_stop = true;
        }
        emit progress();
        // Bringing a long list up to date may cost more than the pace
        // allows: then it is done less often, never more than a fifth of
        // the time.
        m_refreshTimer.start(std::max<qint64>(kRefreshMs, 4 * cost.elapsed()));
    });
}

CleanupSession::~CleanupSession() {
    m_stop = true;
    m_abandoned->store(true);
    if (m_worker.joinable())
        m_worker.join();
}

void CleanupSession::step() {
    if (m_stepHook)
        m_stepHook();
}

void CleanupSession::cancel() {
    m_stop = true;
}

void CleanupSession::refresh() {
    if (m_state == State::Searching)
        m_results.flush();
    else if (m_state == State::Deleting)
        applyDeletions();
}

void CleanupSession::startWorker(std::function<void()> Work) {
    m_refreshTimer.start(kRefreshMs);
    m_worker = std::thread(std::move(Work));
}

// ---- Build List -------------------------------------------------------------

namespace {
// A walk held at each step by a test runs on one thread, so that every
// step comes in the same order.
TreeWalker::Options walkOptions(const SearchRequest& Request, bool Stepped) {
    TreeWalker::Options options;
    options.includeSubdirs = Request.includeSubdirs;
    options.threads = Stepped ? 1 : 0;
    options.readFacts = Request.readFacts;
    return options;
}
} // namespace

bool CleanupSession::prepareSearch(const SearchRequest& Request) {
    if (isBusy())
        return false;
    m_facts = ListFacts();
    m_facts.startDir = Request.startDir;
    m_facts.fileType = Request.fileType;
    m_facts.includeSubdirs = Request.includeSubdirs;
    m_facts.gitIgnored = Request.listIgnored;
    m_totalDirs = 0;
    m_filesFound = 0;
    m_spared = 0;
    m_undecided = 0;
    m_gitProblems.clear();
    m_outsideGit = false;
    m_foundRoot.reset();
    m_lastError.clear();
    m_refreshFailure.clear();
    m_failureDetail.clear();
    m_unreadable.clear();
    // Entries all begin with the start directory; the list keeps it once.
    QByteArray prefix = QByteArray::fromStdString(expandFileName(Request.startDir.toStdString()));
    if (!prefix.endsWith('/'))
        prefix += '/';
    m_results.clear(prefix, TreeWalker::threadsFor(walkOptions(Request, bool(m_stepHook))));
    m_stop = false;
    m_state = State::Searching;
    return true;
}

std::error_code CleanupSession::search(const SearchRequest& Request) {
    std::vector<std::string> masks;
    for (const QString& mask : Request.masks)
        masks.push_back(mask.toUtf8().toStdString());
    const MaskSet maskSet(masks);
    // Masks that match every name only browse: a list of everything is
    // never built, whichever front end asks.
    if (!Request.listIgnored && maskSet.matchesEverything())
        return Errc::BrowseOnly;
    // The walk reads the directory opened here, whatever happens to its path
    // meanwhile; Delete All later checks that it is still there.
    std::error_code error;
    const RootDir root = RootDir::open(Request.startDir.toStdString(), RootDir::ForReading, error);
    if (error)
        return error;
    // Inside version control's own records nothing is ever listed.
    if (inRecordsAt(pathOfDirectory(root.fd(), root.path())))
        return Errc::VersionControlRecords;
    m_foundRoot = root.identity();
    std::vector<std::string> skipped;
    for (const QString& pattern : Request.exclude)
        skipped.push_back(pattern.toUtf8().toStdString());
    const MaskSet exclude(skipped);
    TreeWalker::Options options = walkOptions(Request, bool(m_stepHook));
    if (!exclude.isEmpty())
        options.exclude = &exclude;
    std::optional<VersionControl> git;
    if (Request.listIgnored || Request.spareTracked) {
        std::string start = root.path();
        if (start.size() > 1 && start.back() == '/')
            start.pop_back();
        git.emplace(start,
                    Request.listIgnored ? VersionControl::Mode::ListIgnored
                                        : VersionControl::Mode::SpareTracked,
                    &m_stop);
        options.judge = &*git;
    }
    TreeWalker walker(root, maskSet, options);
    SearchSink sink(*this, root.path());
    error = walker.run(sink, m_stop);
    if (git) {
        // Read by the session's thread once the run has ended.
        for (const auto& [path, problem] : git->problems())
            m_gitProblems.emplace_back(QByteArray::fromStdString(path), problem);
        std::sort(m_gitProblems.begin(), m_gitProblems.end(),
                  [](const auto& A, const auto& B) { return A.first < B.first; });
        m_outsideGit = Request.listIgnored && !git->foundRepository();
    }
    return error;
}

SearchRequest SearchRequest::forType(const FileType& Type, const QByteArray& StartDir) {
    SearchRequest r;
    r.startDir = StartDir;
    r.fileType = Type.description;
    r.listIgnored = Type.gitIgnored;
    if (!Type.gitIgnored)
        r.masks = splitMasks(Type.masks);
    return r;
}

void CleanupSession::endSearch(std::error_code Error) {
    m_refreshTimer.stop();
    // Reported by path, whatever order the walk's threads met them in.
    std::sort(m_unreadable.begin(), m_unreadable.end(),
              [](const UnreadableFolder& A, const UnreadableFolder& B) { return A.path < B.path; });
    try {
        m_results.finishAdding();
    } catch (...) {
        // What could not join the list is let go of; the list keeps what
        // it holds.
        if (!m_refreshFailure)
            m_refreshFailure = errorOfException(std::current_exception(), m_failureDetail);
        m_results.collector().take();
    }
    if (!Error)
        Error = m_refreshFailure;
    m_facts.root = m_foundRoot;
    m_facts.complete = !Error && !m_stop;
    m_lastError = Error;
    m_state = State::Idle;
    emit finished();
}

std::error_code CleanupSession::buildList(const SearchRequest& Request) {
    if (!prepareSearch(Request))
        return std::make_error_code(std::errc::device_or_resource_busy);
    std::error_code error;
    try {
        error = search(Request);
    } catch (...) {
        error = errorOfException(std::current_exception(), m_failureDetail);
    }
    endSearch(error);
    return m_lastError;
}

void CleanupSession::startBuildList(const SearchRequest& Request) {
    if (!prepareSearch(Request))
        return;
    startWorker([this, Request] {
        std::error_code error;
        std::string detail;
        try {
            error = search(Request);
        } catch (...) {
            // What was found stays listed; the run says why it stopped.
            error = errorOfException(std::current_exception(), detail);
        }
        QMetaObject::invokeMethod(
            this,
            [this, error, detail] {
                m_worker.join();
                if (!detail.empty())
                    m_failureDetail = detail;
                endSearch(error);
            },
            Qt::QueuedConnection);
    });
}

// ---- Delete All -------------------------------------------------------------

namespace {
// Runs Work(Out, From, To) over [0, Count) split in contiguous parts, one
// thread per core (at most four); Out holds one result per index.
// A part that fails (an exception) stops nothing else; once all have
// ended, the first failure goes on to the caller. A part that gets no
// thread of its own runs on this one.
template <typename Result, typename Work>
std::vector<Result> forEachInParallel(int Count, const Work& Work_) {
    std::vector<Result> out(static_cast<size_t>(Count));
    const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::mutex mutex;
    std::exception_ptr thrown;
    const auto part = [&](int T) {
        try {
            Work_(out, int(std::int64_t(Count) * T / threads),
                  int(std::int64_t(Count) * (T + 1) / threads));
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!thrown)
                thrown = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    std::vector<int> here{0};
    for (int t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(part, t);
        } catch (const std::system_error&) {
            here.push_back(t);
        }
    }
    for (const int t : here)
        part(t);
    for (std::thread& w : workers)
        w.join();
    if (thrown)
        std::rethrow_exception(thrown);
    return out;
}

} // namespace

CleanupSession::DeletionRun* CleanupSession::prepareDeletion(const DeleteOptions& Options) {
    if (isBusy())
        return nullptr;
    m_deletion = std::make_unique<DeletionRun>();
    DeletionRun& run = *m_deletion;
    run.options = Options;
    run.options.spareTracked = Options.spareTracked || m_facts.gitIgnored;
    run.facts = m_facts;
    run.notices = deletionNotices(m_facts, Options.shown);
    // What the question counts is what may be deleted: found entries still
    // on their way into the list are not among them.
    run.list = m_results.snapshot();
    run.taken.assign(static_cast<size_t>(run.list->count()), false);
    m_deleteTotal = run.list->count();
    m_deletedSoFar = 0;
    m_summary = DeleteSummary();
    m_toTrash = Options.toTrash;
    m_skipped.clear();
    m_stop = false;
    m_state = State::Deleting;
    return &run;
}

void CleanupSession::applyDeletions() {
    if (!m_deletion)
        return;
    DeletionRun& run = *m_deletion;
    std::vector<int> gone;
    {
        std::lock_guard<std::mutex> lock(run.mutex);
        gone.swap(run.gone);
    }
    if (gone.empty())
        return;
    // The list holds the run's entries not taken out yet, in their order.
    std::vector<bool> now(run.taken.size(), false);
    for (const int i : gone)
        now[static_cast<size_t>(i)] = true;
    std::vector<bool> rows;
    rows.reserve(static_cast<size_t>(m_results.count()));
    for (size_t i = 0; i < run.taken.size(); ++i) {
        if (run.taken[i])
            continue;
        rows.push_back(now[i]);
        run.taken[i] = run.taken[i] || now[i];
    }
    m_results.removeFlagged(rows);
}

void CleanupSession::runDeletion(DeletionRun& Run, DeletionQuestions& Questions,
                                 DeleteSummary& summary) {
    const DeleteOptions& options = Run.options;
    const ListSnapshot& list = *Run.list;
    // Only inside the very directory the list was built in: a start
    // directory (or a directory above it) swapped since then, for a link or
    // anything else, deletes nothing. The directory opened here is used for
    // the whole run.
    std::error_code error;
    const RootDir root =
        RootDir::open(Run.facts.startDir.toStdString(), RootDir::ForChanging, error);
    if (error || !Run.facts.root || root.identity() != *Run.facts.root) {
        Questions.folderChanged(folderChangedText(Run.facts.startDir));
        return;
    }
    // Sizes as the files stand when a question is asked, read inside the
    // tree without following links; a file that has gone counts nothing.
    const auto sizeOf = [&root](DirCursor& Cursor, const QByteArray& Path) -> std::int64_t {
        const std::string& top = root.path();
        const std::string_view path(Path.constData(), static_cast<size_t>(Path.size()));
        const size_t slash = path.rfind('/');
        if (path.compare(0, top.size(), top) != 0 || slash + 1 < top.size())
            return 0;
        std::error_code ignored;
        const int dir =
            Cursor.open(path.substr(top.size(), std::max(slash, top.size()) - top.size()), ignored);
        struct stat st;
        if (dir < 0 || fstatat(dir, Path.constData() + slash + 1, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return 0;
        return static_cast<std::int64_t>(st.st_size);
    };
    DirCursor sizes(root.fd(), O_PATH, DirCursor::KeepOpen);
    const auto fileSize = [&](const QByteArray& Path) { return sizeOf(sizes, Path); };
    bool stop = false;
    if (!options.confirmEach) {
        // The sizes the search found, as the list shows them.
        stop = m_stop || !Questions.confirmAll(
                             confirmAllText(options.toTrash, list.tally(), Run.facts, Run.notices));
    } else if (!Run.notices.isEmpty() || !Run.facts.complete) {
        QStringList lines = Run.notices;
        if (!Run.facts.complete)
            lines << Texts::tr("The search was cancelled: the list is incomplete.");
        Questions.inform(lines.join(QLatin1Char('\n')));
    }

    std::optional<Trash> trash;
    if (options.toTrash)
        trash.emplace();
    FileDeleter deleter(root, trash ? &*trash : nullptr);

    // What became of one entry: deleted, kept by the Match rule, or why it
    // failed.
    struct Outcome {
        bool kept = false;
        TrackedNow::Answer git = TrackedNow::Answer::Untracked; // what Git keeps, by now
        std::error_code failure;
        std::int64_t freed = 0;
        std::string failedAt; // inside a directory listed whole
    };
    const auto keptByMatchRule = [&options](FileDeleter& Deleter, const QByteArray& Path) {
        if (!options.matchUnits || !isCompiledUnit(Path))
            return false;
        const QByteArray source = sourceOfUnit(Path);
        const QByteArray name = source.mid(source.lastIndexOf('/') + 1);
        return !Deleter.hasCompanion(source.toStdString(), name.toStdString());
    };
    // Added to Git's index since the list was built, or in a repository
    // that cannot be read by now: kept too, and nobody is asked about it.
    const auto trackedNow = [&options](TrackedNow& Tracked, const QByteArray& Path, bool Kept) {
        if (Kept || !options.spareTracked)
            return TrackedNow::Answer::Untracked;
        return Tracked.check(Path.toStdString());
    };
    const auto removeEntry = [&list](FileDeleter& Deleter, int I, const QByteArray& Path,
                                     bool Kept) {
        Outcome o;
        o.kept = Kept; // passed over silently
        if (Kept)
            return o;
        o.failure = Deleter.remove(Path.toStdString(), &o.freed, list.directoryIdentity(Path),
                                   &o.failedAt);
        // A directory moved to the trash whole frees what the search found.
        if (!o.failure && Path.endsWith('/') && o.freed == 0)
            o.freed = list.size(I);
        return o;
    };
    // Every Match rule check comes before any deletion, so that what is kept
    // does not hang on the order the entries are visited in (the list may
    // be sorted by size, and a unit's source be deleted before the unit).
    const int count = list.count();
    std::vector<char> kept(static_cast<size_t>(count), 0);
    if (options.matchUnits && !stop) {
        const auto check = [&](std::vector<char>& Out, int From, int To) {
            FileDeleter own(root);
            for (int k = From; k < To; ++k)
                Out[static_cast<size_t>(k)] = keptByMatchRule(own, list.path(k));
        };
        kept = options.unattended ? forEachInParallel<char>(count, check)
                                  : [&] {
                                        std::vector<char> out(static_cast<size_t>(count), 0);
                                        check(out, 0, count);
                                        return out;
                                    }();
    }
    // Unattended, the entries are done ahead on several threads, each with
    // a deleter of its own, and the loop below only counts and reports.
    std::vector<Outcome> doneAhead;
    if (options.unattended && !options.confirmEach && !trash && !stop) {
        doneAhead =
            forEachInParallel<Outcome>(count, [&](std::vector<Outcome>& Out, int From, int To) {
                FileDeleter own(root);
                TrackedNow tracked(root);
                for (int k = From; k < To; ++k) {
                    const QByteArray path = list.path(k);
                    const bool keep = kept[static_cast<size_t>(k)] != 0;
                    Outcome& o = Out[static_cast<size_t>(k)];
                    o.git = trackedNow(tracked, path, keep);
                    if (o.git == TrackedNow::Answer::Untracked)
                        o = removeEntry(own, k, path, keep);
                }
            });
    }

    bool yesToAll = false, skipAll = false;
    TrackedNow tracked(root);
    const auto visit = [&](int I) {
        const QByteArray path = list.path(I);
        Outcome o;
        if (!doneAhead.empty()) {
            o = doneAhead[static_cast<size_t>(I)];
        } else {
            const bool keep = kept[static_cast<size_t>(I)] != 0;
            o.git = trackedNow(tracked, path, keep);
            if (o.git == TrackedNow::Answer::Tracked) {
                ++summary.keptTracked;
                return;
            }
            if (o.git == TrackedNow::Answer::Unknown) {
                ++summary.keptUndecided;
                return;
            }
            if (!keep && options.confirmEach && !yesToAll) {
                const std::int64_t bytes = path.endsWith('/') ? list.size(I) : fileSize(path);
                const DeletionQuestions::Answer answer =
                    Questions.confirmFile(path, confirmFileText(options.toTrash, path, bytes));
                yesToAll = answer == DeletionQuestions::Answer::All;
                stop = answer == DeletionQuestions::Answer::Cancel;
                if (answer != DeletionQuestions::Answer::Yes && !yesToAll)
                    return;
            }
            o = removeEntry(deleter, I, path, keep);
        }
        if (o.kept) {
            ++summary.keptWithoutSource;
            return;
        }
        if (o.git == TrackedNow::Answer::Tracked) {
            ++summary.keptTracked;
            return;
        }
        if (o.git == TrackedNow::Answer::Unknown) {
            ++summary.keptUndecided;
            return;
        }
        if (!o.failure) {
            {
                std::lock_guard<std::mutex> lock(Run.mutex);
                Run.gone.push_back(I);
            }
            ++summary.deleted;
            m_deletedSoFar = summary.deleted;
            summary.bytesFreed += o.freed;
            return;
        }
        ++summary.failed;
        summary.bytesFreed += o.freed; // of a directory stopped part way
        // Inside a directory listed whole, the file that failed is named.
        const QByteArray failed =
            o.failedAt.empty() ? path : QByteArray::fromStdString(o.failedAt);
        if (skipAll) {
            Run.skipped.push_back({failed, o.failure});
            return;
        }
        const DeletionQuestions::AfterFailure answer =
            Questions.failed(failed, o.failure, failureText(options.toTrash, failed, o.failure));
        skipAll = answer == DeletionQuestions::AfterFailure::SkipAll;
        // A list whose every file fails must not take one question per entry.
        stop = answer == DeletionQuestions::AfterFailure::Stop && !options.unattended;
    };
    for (int i = 0; !stop && i < list.count(); ++i) {
        visit(i);
        step();
        // Once everything was done ahead, what is left is counting it.
        stop = stop || (m_stop && doneAhead.empty());
    }
    return;
}

void CleanupSession::endDeletion(const DeleteSummary& Summary) {
    m_refreshTimer.stop();
    applyDeletions();
    m_summary = Summary;
    m_skipped = std::move(m_deletion->skipped);
    m_deletion.reset();
    m_state = State::Idle;
    emit finished();
}

DeleteSummary CleanupSession::deleteAll(const DeleteOptions& Options,
                                        DeletionQuestions& Questions) {
    DeletionRun* run = prepareDeletion(Options);
    if (!run)
        return {};
    AskOnSessionThread asked(*this, Questions);
    DeleteSummary summary;
    try {
        runDeletion(*run, asked, summary);
    } catch (...) {
        summary.stoppedBy = errorOfException(std::current_exception(), summary.stoppedDetail);
    }
    endDeletion(summary);
    return summary;
}

void CleanupSession::startDeleteAll(const DeleteOptions& Options, DeletionQuestions& Questions) {
    DeletionRun* run = prepareDeletion(Options);
    if (!run)
        return;
    auto asked = std::make_shared<AskOnSessionThread>(*this, Questions);
    startWorker([this, run, asked] {
        DeleteSummary summary;
        try {
            runDeletion(*run, *asked, summary);
        } catch (...) {
            // The run ends with what it did, and says why it stopped.
            summary.stoppedBy = errorOfException(std::current_exception(), summary.stoppedDetail);
        }
        QMetaObject::invokeMethod(
            this,
            [this, summary] {
                m_worker.join();
                endDeletion(summary);
            },
            Qt::QueuedConnection);
    });
}

int CleanupSession::removeRows(const std::vector<bool>& Rows) {
    if (isBusy())
        return 0;
    int removed = 0;
    for (size_t i = 0; i < Rows.size() && i < static_cast<size_t>(m_results.count()); ++i)
        removed += Rows[i] ? 1 : 0;
    if (removed > 0)
        m_results.removeFlagged(Rows);
    return removed;
}

} // namespace Varnolt
