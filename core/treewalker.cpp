// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/treewalker.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace Varnolt {

namespace {

// Whether Error is the system's Code. Compared by value, without asking
// the category: this runs when the process may be out of descriptors.
bool isErrno(std::error_code Error, int Code) {
    return Error.value() == Code && &Error.category() == &std::generic_category();
}

// Errors after which the rest of the walk cannot be trusted to see what is
// there: the walk fails rather than report a tree it could not read.
bool isFatal(std::error_code Error) {
    return isErrno(Error, EMFILE) || isErrno(Error, ENFILE) || isErrno(Error, ENOMEM);
}

// The directories still to be searched, shared by the walk's threads. Taken
// from the back, with a directory's subdirectories put back in reverse: on
// one thread, the walk goes depth-first in pre-order and listing order.
struct WorkQueue {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> pending;
    int searching = 0;
    bool stop = false;
    std::error_code failure;
};

FileFacts factsOf(int DirFd, const char* Name) {
    FileFacts facts;
    struct statx sx;
    if (statx(DirFd, Name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_SIZE | STATX_MTIME,
              &sx) == 0) {
        facts.size = static_cast<std::int64_t>(sx.stx_size);
        facts.modified = sx.stx_mtime.tv_sec;
    }
    return facts;
}

} // namespace

int TreeWalker::threadsFor(const Options& Options) {
    if (!Options.includeSubdirs)
        return 1;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(Options.threads > 0 ? Options.threads : cores, 1, kMaxThreads);
}

TreeWalker::TreeWalker(const RootDir& Root, const MaskSet& Masks, Options Options)
    : m_root(Root), m_masks(Masks), m_options(Options), m_threads(threadsFor(Options)) {}

std::error_code TreeWalker::run(WalkSink& Sink, const std::atomic<bool>& Cancel) {
    WorkQueue queue;
    queue.pending.emplace_back();
    const auto work = [&](int Lane) {
        // Each thread reaches its directories from the start directory on
        // its own, never through a link.
        DirCursor cursor(m_root.fd(), O_RDONLY, DirCursor::KeepOpen);
        std::vector<std::string> subdirs;
        std::string dir;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(queue.mutex);
                queue.changed.wait(lock, [&] {
                    return queue.stop || !queue.pending.empty() || queue.searching == 0;
                });
                if (queue.stop || queue.pending.empty())
                    return; // stopped, or nothing left and nobody to find more
                dir = std::move(queue.pending.back());
                queue.pending.pop_back();
                ++queue.searching;
            }
            subdirs.clear();
            std::error_code error;
            bool cancelled = false;
            Sink.entered(Lane, dir);
            const int fd = cursor.open(dir, error);
            if (fd >= 0) {
                error = forEachEntry(fd, [&](std::string_view Name, EntryKind Kind) {
                    // Hidden names are neither listed nor entered.
                    if (Name[0] == '.')
                        return true;
                    if (Kind == EntryKind::Directory) {
                        if (m_options.includeSubdirs)
                            subdirs.push_back(dir.empty() ? std::string(Name)
                                                          : dir + '/' + std::string(Name));
                        return true;
                    }
                    if (!isListable(Name, Kind) || !m_masks.matches(Name))
                        return true;
                    Sink.found(Lane, dir, Name,
                               m_options.readFacts ? factsOf(fd, Name.data()) : FileFacts());
                    Sink.step();
                    cancelled = Cancel.load(std::memory_order_relaxed);
                    return !cancelled;
                });
            }
            // A directory that vanished meanwhile had nothing to list; running
            // out of descriptors fails the whole walk instead.
            if (error && !isErrno(error, ENOENT) && !isFatal(error))
                Sink.unreadable(Lane, dir, error);
            Sink.step();
            {
                std::lock_guard<std::mutex> lock(queue.mutex);
                --queue.searching;
                for (auto it = subdirs.rbegin(); it != subdirs.rend(); ++it)
                    queue.pending.push_back(std::move(*it));
                if (isFatal(error) && !queue.failure)
                    queue.failure = error;
                if (cancelled || Cancel.load() || queue.failure)
                    queue.stop = true;
                queue.changed.notify_all();
            }
        }
    };
    std::vector<std::thread> helpers;
    for (int lane = 1; lane < m_threads; ++lane)
        helpers.emplace_back(work, lane);
    work(0);
    for (std::thread& t : helpers)
        t.join();
    return queue.failure;
}

} // namespace Varnolt
