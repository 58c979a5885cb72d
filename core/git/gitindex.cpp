// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/gitindex.h"
#include "texts.h"

#include "errors.h"
#include "filesystem.h"
#include "git/gitbudget.h"
#include "search/filemask.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <thread>

namespace Varnolt {

namespace {

uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint16_t be16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
uint64_t be64(const unsigned char* p) {
    return uint64_t(be32(p)) << 32 | be32(p + 4);
}

// An index larger than this is not one Git wrote for a work tree anybody
// checks out; it is refused rather than read into memory.
constexpr size_t kIndexLimit = size_t(1) << 30;

// The fixed part of an entry: times, device, inode, mode, owner, size
// (40 bytes), then the object name and the flags.
constexpr size_t kStat = 40;
constexpr size_t kModeAt = 24;
constexpr uint32_t kDirectoryMode = 0040000; // a sparse directory entry
constexpr uint16_t kExtended = 0x4000;
constexpr uint16_t kNameMask = 0x0fff;
constexpr uint16_t kStageMask = 0x3000;

RecordsProblem damaged() {
    return {make_error_code(Errc::GitIndexDamaged), {}};
}

// An entry as the file holds it: its path (in RawIndex::names; empty for a
// split index's replaced entries) and its stage.
struct RawEntry {
    size_t offset, length;
    unsigned stage;
};

struct RawIndex {
    std::string names;
    std::vector<RawEntry> entries;
    // A split index: the hash that names its shared index, and the bitmaps
    // of the shared index's entries it deletes and replaces.
    bool split = false;
    std::string sharedHash;
    std::string bitmaps;

    std::string_view name(size_t i) const {
        return std::string_view(names).substr(entries[i].offset, entries[i].length);
    }
};

// The positions of the set bits of one bitmap in Git's EWAH form (a bit
// count, a count of 64-bit words, the words, the position of the last run
// word), read from p on; every position must lie below limit. False when it
// is damaged.
bool readEwah(const unsigned char*& p, const unsigned char* end, size_t limit,
              std::vector<size_t>& bits) {
    if (end - p < 8)
        return false;
    const size_t words = be32(p + 4);
    p += 8;
    if (static_cast<size_t>(end - p) < words * 8 + 4)
        return false;
    const unsigned char* const data = p;
    p += words * 8 + 4;
    // Counted no further than just past limit: long runs of zeros cannot
    // wrap it round.
    const uint64_t past = uint64_t(limit) + 1;
    uint64_t position = 0;
    for (size_t i = 0; i < words;) {
        const uint64_t marker = be64(data + 8 * i++);
        const uint64_t run = ((marker >> 1) & 0xffffffffu) * 64;
        const uint64_t literals = marker >> 33;
        if ((marker & 1) && run > 0) {
            if (position + run > limit)
                return false;
            for (uint64_t k = 0; k < run; ++k)
                bits.push_back(static_cast<size_t>(position + k));
        }
        position = std::min(position + run, past);
        if (literals > words - i)
            return false;
        for (uint64_t k = 0; k < literals; ++k) {
            const uint64_t word = be64(data + 8 * i++);
            for (int bit = 0; bit < 64; ++bit) {
                if (!(word >> bit & 1))
                    continue;
                if (position + static_cast<uint64_t>(bit) >= limit)
                    return false;
                bits.push_back(static_cast<size_t>(position + static_cast<uint64_t>(bit)));
            }
            position = std::min(position + 64, past);
        }
    }
    return true;
}

// The bitmaps of a split index's "link" extension (after the shared
// index's hash): the shared index's entries it deletes and replaces, each
// below count, the number of entries the shared index has.
bool readSplitBitmaps(std::string_view data, size_t count, std::vector<size_t>& deleted,
                      std::vector<size_t>& replaced) {
    if (data.empty())
        return true;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const auto* const end = p + data.size();
    return readEwah(p, end, count, deleted) && readEwah(p, end, count, replaced) && p == end;
}

bool isNullHash(std::string_view hash) {
    return std::all_of(hash.begin(), hash.end(), [](char c) { return c == 0; });
}

RecordsProblem parseEntries(std::string_view bytes, size_t hashSize, RawIndex& out,
                            const GitBudget& budget);

// Joins a thread however the scope it was started in is left: parsing may
// throw (memory for the entries of a large index), and a thread still
// running would end the program.
class JoinedThread {
public:
    JoinedThread() = default;
    template <typename F> void start(F&& f) { m_thread = std::thread(std::forward<F>(f)); }
    bool running() const { return m_thread.joinable(); }
    void join() {
        if (m_thread.joinable())
            m_thread.join();
    }
    ~JoinedThread() { join(); }
    JoinedThread(const JoinedThread&) = delete;
    JoinedThread& operator=(const JoinedThread&) = delete;

private:
    std::thread m_thread;
};

// The checksum of bytes, hashed a part at a time so that Cancel is heeded;
// empty when cancelled.
QByteArray checksumOf(std::string_view bytes, size_t hashSize, const GitBudget& budget) {
    constexpr size_t kPart = size_t(8) << 20;
    QCryptographicHash hash(hashSize == 32 ? QCryptographicHash::Sha256 : QCryptographicHash::Sha1);
    for (size_t at = 0; at < bytes.size(); at += kPart) {
        if (budget.cancelled())
            return {};
        const size_t part = std::min(kPart, bytes.size() - at);
        hash.addData(QByteArrayView(bytes.data() + at, static_cast<qsizetype>(part)));
    }
    return hash.result();
}

// The entries and extensions of an index, its checksum verified.
RecordsProblem parseRaw(std::string_view bytes, size_t hashSize, RawIndex& out,
                        const GitBudget& budget) {
    out = RawIndex();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 4 || std::memcmp(p, "DIRC", 4) != 0)
        return damaged();
    if (bytes.size() < 12 + hashSize)
        return damaged();
    const uint32_t version = be32(p + 4);
    if (version < 2 || version > 4)
        return {make_error_code(Errc::FormatUnknown),
                Texts::tr("index format %1").arg(version).toStdString()};
    // The checksum covers everything before it; Git leaves it zero when it
    // is told not to compute it (index.skipHash). A large index is hashed
    // on another core while its entries are read: the search waits for
    // both before it starts.
    const std::string_view stored = bytes.substr(bytes.size() - hashSize);
    bool matches = true;
    const auto verify = [&] {
        const QByteArray computed =
            checksumOf(bytes.substr(0, bytes.size() - hashSize), hashSize, budget);
        matches =
            std::string_view(computed.constData(), static_cast<size_t>(computed.size())) == stored;
    };
    JoinedThread aside;
    if (!isNullHash(stored)) {
        constexpr size_t kAside = size_t{256} * 1024;
        try {
            if (bytes.size() > kAside)
                aside.start(verify);
        } catch (const std::system_error&) {
        }
        if (!aside.running())
            verify();
    }
    RecordsProblem problem = parseEntries(bytes, hashSize, out, budget);
    aside.join();
    if (budget.cancelled()) {
        out = RawIndex();
        return GitBudget::cancelledProblem();
    }
    if (!matches) {
        out = RawIndex();
        return {make_error_code(Errc::GitIndexChecksum), {}};
    }
    return problem;
}

// The entries and extensions of an index whose header is read.
RecordsProblem parseEntries(std::string_view bytes, size_t hashSize, RawIndex& out,
                            const GitBudget& budget) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = p + bytes.size();
    const uint32_t version = be32(p + 4);
    const uint32_t count = be32(p + 8);
    // Each entry takes at least its fixed part, its flags and one byte.
    if (count > bytes.size() / (kStat + hashSize + 3))
        return damaged();
    p += 12;
    out.names.reserve(static_cast<size_t>(count) * 24);
    out.entries.reserve(count);
    std::string previous; // for the prefix compression of format 4
    for (uint32_t i = 0; i < count; ++i) {
        if (i % 65536 == 65535 && budget.cancelled())
            return GitBudget::cancelledProblem();
        const unsigned char* const entry = p;
        if (end - p < static_cast<std::ptrdiff_t>(kStat + hashSize + 3))
            return damaged();
        const uint32_t mode = be32(p + kModeAt);
        p += kStat + hashSize;
        const uint16_t flags = be16(p);
        p += 2;
        if (flags & kExtended) {
            if (version < 3 || end - p < 2)
                return damaged();
            p += 2;
        }
        std::string_view name;
        if (version == 4) {
            // How many bytes of the previous path to drop, in Git's
            // variable-length offset encoding, then the rest of the path.
            if (p >= end)
                return damaged();
            uint64_t drop = *p & 0x7f;
            for (unsigned char c = *p++; c & 0x80;) {
                if (p >= end || drop > (uint64_t(1) << 56))
                    return damaged();
                c = *p++;
                drop = ((drop + 1) << 7) | (c & 0x7f);
            }
            if (drop > previous.size())
                return damaged();
            const auto* nul = static_cast<const unsigned char*>(std::memchr(p, 0, size_t(end - p)));
            if (!nul)
                return damaged();
            previous.resize(previous.size() - static_cast<size_t>(drop));
            previous.append(reinterpret_cast<const char*>(p), size_t(nul - p));
            p = nul + 1;
            name = previous;
        } else {
            const auto* nul = static_cast<const unsigned char*>(std::memchr(p, 0, size_t(end - p)));
            if (!nul)
                return damaged();
            name = std::string_view(reinterpret_cast<const char*>(p), size_t(nul - p));
            // 1 to 8 NULs make the entry a multiple of eight bytes long.
            const size_t length = size_t(nul - entry);
            const size_t padded = (length + 8) & ~size_t(7);
            if (size_t(end - entry) < padded)
                return damaged();
            for (const unsigned char* z = nul; z < entry + padded; ++z)
                if (*z)
                    return damaged();
            p = entry + padded;
        }
        const size_t stated = flags & kNameMask;
        if (stated < kNameMask ? stated != name.size() : name.size() < kNameMask)
            return damaged();
        // A directory entry (of a sparse index) and only such an entry ends
        // in "/".
        const bool directory = (mode & 0170000) == kDirectoryMode;
        if (!name.empty() && directory != (name.back() == '/'))
            return damaged();
        out.entries.push_back(
            {out.names.size(), name.size(), static_cast<unsigned>((flags & kStageMask) >> 12)});
        out.names.append(name);
    }
    // Extensions: an optional one (its name in capitals) is skipped; of
    // those that change what the entries mean, a split index ("link") and
    // a sparse one ("sdir") are known, any other is not.
    while (static_cast<size_t>(end - p) > hashSize) {
        if (static_cast<size_t>(end - p) < 8 + hashSize)
            return damaged();
        const std::string signature(reinterpret_cast<const char*>(p), 4);
        const uint32_t size = be32(p + 4);
        if (size > size_t(end - p) - 8 - hashSize)
            return damaged();
        const std::string_view data(reinterpret_cast<const char*>(p + 8), size);
        if (signature == "link") {
            if (data.size() < hashSize)
                return damaged();
            out.split = true;
            out.sharedHash = std::string(data.substr(0, hashSize));
            out.bitmaps = std::string(data.substr(hashSize));
        } else if (signature != "sdir" && !(signature[0] >= 'A' && signature[0] <= 'Z')) {
            return {make_error_code(Errc::FormatUnknown),
                    Texts::tr("index extension \"%1\"")
                        .arg(QString::fromLatin1(signature.data(),
                                                 static_cast<qsizetype>(signature.size())))
                        .toStdString()};
        }
        p += 8 + size;
    }
    if (static_cast<size_t>(end - p) != hashSize)
        return damaged();
    return {};
}

// Whether the entries from to to are in Git's order: by path, then stage.
bool inOrder(const RawIndex& index, size_t from, size_t to) {
    for (size_t i = from + 1; i < to; ++i) {
        const std::string_view a = index.name(i - 1), b = index.name(i);
        if (b < a || (a == b && index.entries[i].stage <= index.entries[i - 1].stage))
            return false;
    }
    return true;
}

} // namespace

void TrackedPaths::setPaths(const std::vector<std::string_view>& sorted) {
    std::vector<std::string> foldedPaths;
    if (m_foldCase) {
        foldedPaths.reserve(sorted.size());
        for (const std::string_view path : sorted)
            foldedPaths.push_back(foldedBytes(path));
        std::sort(foldedPaths.begin(), foldedPaths.end());
    }
    m_buffer.clear();
    m_paths.clear();
    const auto add = [this](std::string_view path) {
        if (!m_paths.empty() && at(m_paths.size() - 1) == path)
            return;
        m_paths.push_back({m_buffer.size(), path.size()});
        m_buffer.append(path);
    };
    if (m_foldCase)
        for (const std::string& path : foldedPaths)
            add(path);
    else
        for (const std::string_view path : sorted)
            add(path);
}

TrackedPaths TrackedPaths::fromSorted(const std::vector<std::string>& sorted) {
    TrackedPaths out;
    size_t bytes = 0;
    for (const std::string& path : sorted)
        bytes += path.size();
    out.m_buffer.reserve(bytes);
    out.m_paths.reserve(sorted.size());
    out.setPaths(std::vector<std::string_view>(sorted.begin(), sorted.end()));
    return out;
}

TrackedPaths TrackedPaths::read(const std::string& path, const Format& form,
                                RecordsProblem& problem, GitBudget* budget) {
    problem = {};
    GitBudget own;
    GitBudget& spent = budget ? *budget : own;
    std::string bytes;
    if (const std::error_code error = spent.readFile(path, true, kIndexLimit, bytes, problem)) {
        if (error != std::errc::no_such_file_or_directory)
            problem = {error, "index"};
        return {};
    }
    if (problem)
        return {};
    const size_t slash = path.rfind('/');
    return parse(bytes, form, problem,
                 slash == std::string::npos ? std::string(".") : path.substr(0, slash), &spent);
}

TrackedPaths TrackedPaths::parse(std::string_view bytes, const Format& form,
                                 RecordsProblem& problem, const std::string& dir,
                                 GitBudget* budget) {
    // An index too large for the memory left cannot be read; the search
    // goes on and keeps what it would have decided.
    try {
        return parseIndex(bytes, form, problem, dir, budget);
    } catch (const std::bad_alloc&) {
        problem = {std::make_error_code(std::errc::not_enough_memory), "index"};
        return {};
    }
}

TrackedPaths TrackedPaths::parseIndex(std::string_view bytes, const Format& form,
                                      RecordsProblem& problem, const std::string& dir,
                                      GitBudget* budget) {
    GitBudget own;
    GitBudget& spent = budget ? *budget : own;
    RawIndex index;
    if ((problem = parseRaw(bytes, form.hashSize, index, spent)))
        return {};
    TrackedPaths out;
    out.m_foldCase = form.foldCase;
    if (!index.split || isNullHash(index.sharedHash)) {
        bool named = true;
        for (size_t i = 0; named && i < index.entries.size(); ++i)
            named = index.entries[i].length > 0;
        if (!named || !inOrder(index, 0, index.entries.size())) {
            problem = damaged();
            return {};
        }
        if (!form.foldCase) {
            // The paths stay where they were read, each once (the stages of
            // a conflict share one).
            out.m_paths.reserve(index.entries.size());
            for (size_t i = 0; i < index.entries.size(); ++i)
                if (i == 0 || index.name(i) != index.name(i - 1))
                    out.m_paths.push_back({index.entries[i].offset, index.entries[i].length});
            out.m_buffer = std::move(index.names);
            return out;
        }
        std::vector<std::string_view> paths;
        paths.reserve(index.entries.size());
        for (size_t i = 0; i < index.entries.size(); ++i)
            paths.push_back(index.name(i));
        out.setPaths(paths);
        return out;
    }

    // A split index: the shared index, named by its hash, holds most
    // entries; this one deletes some, replaces some (keeping their paths)
    // and adds the rest.
    static const char kHex[] = "0123456789abcdef";
    std::string name = "sharedindex.";
    for (const char c : index.sharedHash) {
        name += kHex[static_cast<unsigned char>(c) >> 4];
        name += kHex[static_cast<unsigned char>(c) & 15];
    }
    if (dir.empty()) {
        problem = {make_error_code(Errc::GitIndexDamaged), name};
        return {};
    }
    std::string sharedBytes;
    if (const std::error_code error =
            spent.readFile(dir + "/" + name, true, kIndexLimit, sharedBytes, problem)) {
        problem = {error, name};
        return {};
    }
    if (problem)
        return {};
    RawIndex shared;
    if ((problem = parseRaw(sharedBytes, form.hashSize, shared, spent)))
        return {};
    // The shared index is the file its name promises, itself whole.
    if (shared.split ||
        std::string_view(sharedBytes).substr(sharedBytes.size() - form.hashSize) !=
            index.sharedHash ||
        !inOrder(shared, 0, shared.entries.size())) {
        problem = damaged();
        return {};
    }
    std::vector<size_t> deleted, replacedAt;
    if (!readSplitBitmaps(index.bitmaps, shared.entries.size(), deleted, replacedAt)) {
        problem = damaged();
        return {};
    }
    const size_t replaced = replacedAt.size();
    std::vector<bool> gone(shared.entries.size(), false);
    for (const size_t at : deleted)
        gone[at] = true;
    // Replaced entries come first, without paths of their own; the added
    // ones follow, with paths, in order.
    bool consistent =
        replaced <= index.entries.size() && inOrder(index, replaced, index.entries.size());
    for (const size_t at : replacedAt)
        consistent = consistent && !gone[at];
    for (size_t i = 0; consistent && i < index.entries.size(); ++i)
        consistent = (index.entries[i].length == 0) == (i < replaced);
    for (size_t i = 0; consistent && i < shared.entries.size(); ++i)
        consistent = shared.entries[i].length > 0;
    if (!consistent) {
        problem = damaged();
        return {};
    }
    std::vector<std::string_view> kept, added;
    for (size_t i = 0; i < shared.entries.size(); ++i)
        if (!gone[i])
            kept.push_back(shared.name(i));
    for (size_t i = replaced; i < index.entries.size(); ++i)
        added.push_back(index.name(i));
    std::vector<std::string_view> paths(kept.size() + added.size());
    std::merge(kept.begin(), kept.end(), added.begin(), added.end(), paths.begin());
    out.setPaths(paths);
    return out;
}

bool TrackedPaths::tracks(std::string_view path) const {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return tracksIn(below(std::string_view()), path);
    return tracksIn(below(path.substr(0, slash)), path.substr(slash + 1));
}

bool TrackedPaths::holdsTracked(std::string_view path) const {
    if (path.empty())
        return !m_paths.empty();
    if (tracks(path))
        return true; // a submodule
    return holds(below(path));
}

TrackedPaths::Range TrackedPaths::below(std::string_view dir) const {
    Range range{0, m_paths.size(), 0, false};
    // Directory by directory: a sparse directory entry above dir covers it.
    for (size_t from = 0; !dir.empty() && from <= dir.size();) {
        size_t slash = dir.find('/', from);
        if (slash == std::string_view::npos)
            slash = dir.size();
        range = below(dir.substr(0, slash), range);
        from = slash + 1;
    }
    return range;
}

TrackedPaths::Range TrackedPaths::below(std::string_view dir, const Range& within) const {
    if (dir.empty())
        return {0, m_paths.size(), 0, false};
    if (within.whole || within.first == within.last)
        return {within.first, within.first, dir.size() + 1, within.whole};
    std::string folding;
    if (m_foldCase) {
        folding = foldedBytes(dir);
        dir = folding;
    }
    // Paths that begin with "dir/" sort before "dir0", '0' coming after '/'.
    std::string from(dir);
    from += '/';
    std::string to(dir);
    to += '0';
    const auto less = [this](const Span& s, std::string_view v) {
        return std::string_view(m_buffer.data() + s.offset, s.length) < v;
    };
    const auto begin = m_paths.begin() + static_cast<std::ptrdiff_t>(within.first);
    const auto end = m_paths.begin() + static_cast<std::ptrdiff_t>(within.last);
    const auto first = std::lower_bound(begin, end, std::string_view(from), less);
    const auto last = std::lower_bound(first, end, std::string_view(to), less);
    Range out{size_t(first - m_paths.begin()), size_t(last - m_paths.begin()), from.size(), false};
    // "dir/" itself comes first when it is a sparse directory entry.
    out.whole = out.first < out.last && at(out.first).size() == from.size();
    return out;
}

bool TrackedPaths::tracksIn(const Range& in, std::string_view name) const {
    if (in.whole)
        return true;
    std::string folding;
    if (m_foldCase) {
        folding = foldedBytes(name);
        name = folding;
    }
    // Within the range every path has the same first in.prefix bytes, so
    // the rest of each is in order too.
    size_t lo = in.first, hi = in.last;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (at(mid).substr(in.prefix) < name)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < in.last && at(lo).substr(in.prefix) == name;
}

} // namespace Varnolt
