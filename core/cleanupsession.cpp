// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cleanupsession.h"

#include "core/checked.h"
#include "core/displayname.h"
#include "core/errors.h"
#include "core/filedeleter.h"
#include "core/trash.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace Varnolt {

namespace {
QString dataSize(std::int64_t Bytes) {
    if (Bytes == 1)
        return QStringLiteral("1 byte");
    return QLocale().formattedDataSize(Bytes, 1, QLocale::DataSizeTraditionalFormat);
}
} // namespace

QString filesAndSize(int Files, std::int64_t Bytes) {
    return QLocale().toString(Files) +
           (Files == 1 ? QStringLiteral(" file, ") : QStringLiteral(" files, ")) + dataSize(Bytes);
}

QString deleteSummaryText(bool ToTrash, const DeleteSummary& Summary) {
    // Plain numbers: scripts read this line.
    return QString::number(Summary.deleted) +
           (ToTrash ? QStringLiteral(" moved to the trash, ") : QStringLiteral(" deleted, ")) +
           QString::number(Summary.keptWithoutSource) + QStringLiteral(" kept (no .pas), ") +
           QString::number(Summary.failed) + QStringLiteral(" failed, ") +
           dataSize(Summary.bytesFreed) +
           (ToTrash ? QStringLiteral(" moved") : QStringLiteral(" freed"));
}

QString confirmAllText(bool ToTrash, int Files, std::int64_t Bytes) {
    return (ToTrash
                ? QStringLiteral("Are you sure you want to move files in the list to the trash?")
                : QStringLiteral(
                      "Are you sure you want to delete files in the list permanently?")) +
           QStringLiteral("\n") + filesAndSize(Files, Bytes);
}

QString confirmFileText(bool ToTrash, const QByteArray& Path, std::int64_t Bytes) {
    return (ToTrash ? QStringLiteral("Are you sure you want to move this file to the trash?")
                    : QStringLiteral("Are you sure you want to delete this file permanently?")) +
           QStringLiteral("\n\nFile: ") + displayName(Path) + QStringLiteral(" (") +
           dataSize(Bytes) + QStringLiteral(")\n");
}

QString failureText(bool ToTrash, const QByteArray& Path, std::error_code Error) {
    // The read-only hint where it applies, else the real cause.
    const QString why = Error == Errc::MarkedReadOnly
                            ? QStringLiteral("Make sure it is not marked read-only.")
                            : QString::fromStdString(deleteFailureReason(Error));
    return (ToTrash ? QStringLiteral("Could not move file to the trash: ")
                    : QStringLiteral("Could not delete file: ")) +
           displayName(Path) + QStringLiteral("!\n") + why;
}

QString folderChangedText(const QByteArray& StartDir) {
    return QStringLiteral("The folder ") + displayName(StartDir) +
           QStringLiteral(" has changed since the list was built. Build the list again.");
}

bool isCompiledUnit(const QByteArray& Path) {
    return Path.size() >= 4 && Path.right(4).compare(".dcu", Qt::CaseInsensitive) == 0;
}

QByteArray sourceOfUnit(const QByteArray& Path) {
    return Path.left(Path.size() - 4) + ".PAS";
}

std::optional<int> currentRowAfterRemoval(int Remembered, int Left) {
    if (Remembered < Left)
        return Remembered;
    if (Left >= 2)
        return Left - 1;
    return std::nullopt;
}

CleanupSession::CleanupSession(QObject* Parent)
    : QObject(Parent), m_ownPump(std::make_unique<ThrottledPump>([this] { refresh(); })) {
    m_walker.setUseFileList(false);
    m_walker.setUseDirList(false);
    m_walker.setOnProcessDir(
        [this](const std::string&) { m_totalDirs = checkedAdd<std::int32_t>(m_totalDirs, 1); });
    m_walker.setOnFoundFile([this](const std::string& FileName, const SearchRecord&) {
        m_filesFound = checkedAdd<std::int32_t>(m_filesFound, 1);
        m_results.add(FileName);
    });
    setMessagePump(nullptr);
}

CleanupSession::~CleanupSession() = default;

void CleanupSession::setMessagePump(MessagePump* Pump) {
    m_pump = Pump ? Pump : m_ownPump.get();
    m_walker.setMessagePump(*m_pump);
}

void CleanupSession::refresh() {
    if (m_searching)
        m_results.flush();
    if (m_deleting && m_applyRemovals)
        m_applyRemovals();
    emit progress();
}

void CleanupSession::cancel() {
    m_walker.setCancelSearch(true);
    m_stop = true;
}

std::error_code CleanupSession::buildList(const QByteArray& StartDir, const QStringList& Masks,
                                          bool IncludeSubdirs) {
    m_startDir = StartDir;
    m_searchedSubdirs = IncludeSubdirs;
    m_totalDirs = 0;
    m_filesFound = 0;
    m_listRoot.reset();
    // Entries all begin with the start directory; the list keeps it once.
    QByteArray prefix = QByteArray::fromStdString(expandFileName(StartDir.toStdString()));
    if (!prefix.endsWith('/'))
        prefix += '/';
    m_results.clear(prefix);
    m_walker.setIterateSubDirs(IncludeSubdirs);
    m_walker.setCancelSearch(false);
    m_pump->restart();
    m_searching = true;
    // Whatever ends the walk, what was found is listed and the session is
    // idle again.
    struct EndSearch {
        CleanupSession& S;
        ~EndSearch() {
            S.m_searching = false;
            S.m_results.finishAdding();
        }
    } endSearch{*this};

    // Every mask walks the directory opened here, whatever happens to its
    // path meanwhile; Delete All later checks that it is still there.
    std::error_code error;
    const RootDir root = RootDir::open(StartDir.toStdString(), RootDir::ForReading, error);
    if (error)
        return error;
    m_listRoot = root.identity();
    for (const QString& mask : Masks) {
        if (m_walker.cancelSearch())
            break;
        m_walker.run(QFile::encodeName(mask).toStdString(), root);
    }
    return {};
}

namespace {
// Runs Work(Out, From, To) over [0, Count) split in contiguous parts, one
// thread per core (at most four); Out holds one result per index.
template <typename Result, typename Work>
std::vector<Result> forEachInParallel(int Count, const Work& Work_) {
    std::vector<Result> out(static_cast<size_t>(Count));
    const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back([&, t] {
            Work_(out, int(std::int64_t(Count) * t / threads),
                  int(std::int64_t(Count) * (t + 1) / threads));
        });
    Work_(out, 0, int(std::int64_t(Count) / threads));
    for (std::thread& w : workers)
        w.join();
    return out;
}
} // namespace

DeleteSummary CleanupSession::deleteAll(const DeleteOptions& Options,
                                        DeletionQuestions& Questions) {
    DeleteSummary summary;
    // Only inside the very directory the list was built in: a start
    // directory (or a directory above it) swapped since then, for a link or
    // anything else, deletes nothing. The directory opened here is used for
    // the whole run.
    std::error_code error;
    const RootDir root = RootDir::open(m_startDir.toStdString(), RootDir::ForChanging, error);
    if (error || !m_listRoot || root.identity() != *m_listRoot) {
        Questions.folderChanged(m_startDir);
        return summary;
    }
    // Sizes as the files stand when a question is asked, read inside the
    // tree without following links; a file that has gone counts nothing.
    DirCursor sizes(root.fd(), O_PATH, DirCursor::KeepOpen);
    const auto fileSize = [&](const QByteArray& Path) -> std::int64_t {
        const std::string& top = root.path();
        const std::string path = Path.toStdString();
        const size_t slash = path.rfind('/');
        if (path.compare(0, top.size(), top) != 0 || slash + 1 < top.size())
            return 0;
        std::error_code ignored;
        const int dir = sizes.open(
            std::string_view(path).substr(top.size(), std::max(slash, top.size()) - top.size()),
            ignored);
        struct stat st;
        if (dir < 0 || fstatat(dir, path.c_str() + slash + 1, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return 0;
        return static_cast<std::int64_t>(st.st_size);
    };
    bool stop = false;
    if (!Options.confirmEach) {
        stop = !Questions.confirmAll(m_results.count(), [&] {
            std::int64_t bytes = 0;
            for (int k = 0; k < m_results.count(); ++k)
                bytes += fileSize(m_results.path(k));
            return bytes;
        });
    }

    // Deleted entries are flagged and taken out of the list together, so a
    // run over a long list stays linear; the visit order, questions and
    // results are those of taking each one out at once. Before any question
    // the list is brought up to date, so the user sees what is left.
    std::optional<Trash> trash;
    if (Options.toTrash)
        trash.emplace();
    FileDeleter deleter(root, trash ? &*trash : nullptr);
    std::vector<bool> gone(static_cast<size_t>(m_results.count()), false);
    size_t goneCount = 0;
    // Removes the flagged entries; Cursor keeps pointing at the same entry.
    const auto applyRemovals = [&](size_t& Cursor) {
        if (goneCount == 0)
            return;
        size_t before = 0;
        for (size_t k = 0; k < Cursor; ++k)
            before += gone[k] ? 1 : 0;
        m_results.removeFlagged(gone);
        Cursor -= before;
        gone.assign(static_cast<size_t>(m_results.count()), false);
        goneCount = 0;
    };

    size_t i = 0, next = 0; // the entry visited, the one to visit next
    m_deleting = true;
    m_stop = false;
    m_applyRemovals = [&] { applyRemovals(next); };
    struct EndRun {
        CleanupSession& S;
        ~EndRun() {
            S.m_deleting = false;
            S.m_applyRemovals = nullptr;
        }
    } endRun{*this};
    m_pump->restart();

    // What became of one entry: deleted, kept by the Match rule, or why it
    // failed.
    struct Outcome {
        bool kept = false;
        std::error_code failure;
        std::int64_t freed = 0;
    };
    const auto keptByMatchRule = [&Options](FileDeleter& Deleter, const QByteArray& Path) {
        if (!Options.matchUnits || !isCompiledUnit(Path))
            return false;
        const QByteArray source = sourceOfUnit(Path);
        const QByteArray name = source.mid(source.lastIndexOf('/') + 1);
        return !Deleter.hasCompanion(source.toStdString(), name.toStdString());
    };
    const auto removeEntry = [](FileDeleter& Deleter, const QByteArray& Path, bool Kept) {
        Outcome o;
        o.kept = Kept; // passed over silently
        if (!Kept)
            o.failure = Deleter.remove(Path.toStdString(), &o.freed);
        return o;
    };
    // Unattended, the entries are done ahead on several threads, each with
    // a deleter of its own, and the loop below only counts and reports.
    // Every Match rule check comes before any deletion: one thread could
    // otherwise delete the source of a unit another has yet to check (on
    // one thread a unit always comes before its source in the list).
    std::vector<Outcome> doneAhead;
    if (Options.unattended && !Options.confirmEach && !trash && !stop) {
        const int count = m_results.count();
        const std::vector<char> kept =
            !Options.matchUnits
                ? std::vector<char>(static_cast<size_t>(count), 0)
                : forEachInParallel<char>(count, [&](std::vector<char>& Out, int From, int To) {
                      FileDeleter own(root);
                      for (int k = From; k < To; ++k)
                          Out[static_cast<size_t>(k)] = keptByMatchRule(own, m_results.path(k));
                  });
        doneAhead =
            forEachInParallel<Outcome>(count, [&](std::vector<Outcome>& Out, int From, int To) {
                FileDeleter own(root);
                for (int k = From; k < To; ++k)
                    Out[static_cast<size_t>(k)] =
                        removeEntry(own, m_results.path(k), kept[static_cast<size_t>(k)] != 0);
            });
    }

    bool yesToAll = false;
    // Entries are visited once each, in list order; i moves as deleted
    // entries are taken out, this does not.
    size_t visited = 0;
    const auto visit = [&] {
        Outcome o;
        if (!doneAhead.empty()) {
            o = doneAhead[visited++];
        } else {
            const QByteArray path = m_results.path(static_cast<int>(i));
            if (path.isEmpty())
                return;
            const bool kept = keptByMatchRule(deleter, path);
            if (!kept && Options.confirmEach && !yesToAll) {
                applyRemovals(i);
                const DeletionQuestions::Answer answer =
                    Questions.confirmFile(path, fileSize(path));
                yesToAll = answer == DeletionQuestions::Answer::All;
                stop = answer == DeletionQuestions::Answer::Cancel;
                if (answer != DeletionQuestions::Answer::Yes && !yesToAll)
                    return;
            }
            o = removeEntry(deleter, path, kept);
        }
        if (o.kept) {
            ++summary.keptWithoutSource;
            return;
        }
        if (!o.failure) {
            gone[i] = true;
            ++goneCount;
            ++summary.deleted;
            summary.bytesFreed += o.freed;
            return;
        }
        ++summary.failed;
        applyRemovals(i);
        // A list whose every file fails must not take one question per entry.
        stop = !Questions.continueAfterFailure(m_results.path(static_cast<int>(i)), o.failure) &&
               !Options.unattended;
    };
    while (!stop && next < gone.size()) {
        i = next;
        visit();
        next = i + 1;
        m_pump->processMessages();
        // Once everything was done ahead, what is left is counting it.
        stop = stop || (m_stop && doneAhead.empty());
    }
    size_t end = gone.size();
    applyRemovals(end);
    return summary;
}

int CleanupSession::removeRows(const std::vector<bool>& Rows) {
    int removed = 0;
    for (size_t i = 0; i < Rows.size() && i < static_cast<size_t>(m_results.count()); ++i)
        removed += Rows[i] ? 1 : 0;
    if (removed > 0)
        m_results.removeFlagged(Rows);
    return removed;
}

} // namespace Varnolt
