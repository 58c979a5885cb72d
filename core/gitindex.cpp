// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/gitindex.h"

#include "core/filesystem.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>

namespace Varnolt {

namespace {

uint32_t be32(const unsigned char* P) {
    return uint32_t(P[0]) << 24 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 8 | uint32_t(P[3]);
}
uint16_t be16(const unsigned char* P) {
    return static_cast<uint16_t>(P[0] << 8 | P[1]);
}

// The fixed part of an entry: times, device, inode, mode, owner, size
// (40 bytes), the object name and the flags.
constexpr size_t kStat = 40;
constexpr uint16_t kExtended = 0x4000;
constexpr uint16_t kNameMask = 0x0fff;
constexpr uint16_t kStageMask = 0x3000;

} // namespace

TrackedPaths TrackedPaths::read(const std::string& Path, std::string& Problem) {
    Problem.clear();
    std::string bytes;
    if (const std::error_code error = readWholeFile(AT_FDCWD, Path.c_str(), true, bytes)) {
        if (error != std::errc::no_such_file_or_directory)
            Problem = "cannot read its index: " + error.message();
        return {};
    }
    return parse(bytes, Problem);
}

TrackedPaths TrackedPaths::parse(std::string_view Bytes, std::string& Problem) {
    Problem.clear();
    TrackedPaths out;
    const auto damaged = [&](const char* Why) {
        Problem = std::string("its index is damaged (") + Why + ")";
        return TrackedPaths();
    };
    const auto* p = reinterpret_cast<const unsigned char*>(Bytes.data());
    const unsigned char* const end = p + Bytes.size();
    // The header, and a checksum of 20 or 32 bytes at the end.
    if (Bytes.size() < 4 || std::memcmp(p, "DIRC", 4) != 0)
        return damaged("no index signature");
    if (Bytes.size() < 12 + 20)
        return damaged("cut short");
    const uint32_t version = be32(p + 4);
    if (version < 2 || version > 4) {
        Problem = "its index has format " + std::to_string(version) + ", which is not known";
        return {};
    }
    const uint32_t count = be32(p + 8);
    // Each entry takes at least its fixed part and a NUL.
    if (count > Bytes.size() / (kStat + 23))
        return damaged("more entries than bytes");
    p += 12;
    out.m_buffer.reserve(static_cast<size_t>(count) * 24);
    out.m_paths.reserve(count);
    std::string previous; // for the prefix compression of format 4
    std::string_view last;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* const entry = p;
        if (end - p < static_cast<std::ptrdiff_t>(kStat + 22))
            return damaged("cut short");
        p += kStat + 20;
        const uint16_t flags = be16(p);
        p += 2;
        if (flags & kExtended) {
            if (version < 3)
                return damaged("extended flags in format 2");
            if (end - p < 2)
                return damaged("cut short");
            p += 2;
        }
        std::string_view name;
        if (version == 4) {
            // How many bytes of the previous path to drop, in Git's
            // variable-length offset encoding, then the rest of the path.
            if (p >= end)
                return damaged("cut short");
            uint64_t drop = *p & 0x7f;
            for (unsigned char c = *p++; c & 0x80;) {
                if (p >= end || drop > (uint64_t(1) << 56))
                    return damaged("bad path prefix");
                c = *p++;
                drop = ((drop + 1) << 7) | (c & 0x7f);
            }
            if (drop > previous.size())
                return damaged("bad path prefix");
            const auto* nul = static_cast<const unsigned char*>(std::memchr(p, 0, size_t(end - p)));
            if (!nul)
                return damaged("cut short");
            previous.resize(previous.size() - static_cast<size_t>(drop));
            previous.append(reinterpret_cast<const char*>(p), size_t(nul - p));
            p = nul + 1;
            name = previous;
        } else {
            const auto* nul = static_cast<const unsigned char*>(std::memchr(p, 0, size_t(end - p)));
            if (!nul)
                return damaged("cut short");
            name = std::string_view(reinterpret_cast<const char*>(p), size_t(nul - p));
            // 1 to 8 NULs make the entry a multiple of eight bytes long.
            const size_t length = size_t(nul - entry);
            const size_t padded = (length + 8) & ~size_t(7);
            if (size_t(end - entry) < padded)
                return damaged("cut short");
            for (const unsigned char* z = nul; z < entry + padded; ++z)
                if (*z)
                    return damaged("bad padding");
            p = entry + padded;
        }
        const size_t stated = flags & kNameMask;
        if (name.empty() || (stated < kNameMask ? stated != name.size() : name.size() < kNameMask))
            return damaged("a path of the wrong length");
        // Git keeps the entries sorted by path and stage; anything else is
        // damage that could make a tracked file look untracked.
        if (!out.m_paths.empty()) {
            if (name < last)
                return damaged("paths out of order");
            if (name == last) {
                if (!(flags & kStageMask))
                    return damaged("a path twice");
                continue; // another stage of a conflict
            }
        }
        out.m_paths.push_back({out.m_buffer.size(), name.size()});
        out.m_buffer.append(name);
        last = std::string_view(out.m_buffer).substr(out.m_paths.back().offset, name.size());
    }
    // Extensions: an optional one (its name in capitals) is skipped; one
    // that changes what the entries mean (a split or sparse index) is not
    // known here, and nothing is spared rather than the wrong things.
    constexpr ptrdiff_t kChecksum = 20;
    while (end - p > kChecksum) {
        if (end - p < 8 + kChecksum)
            return damaged("an extension cut short");
        const std::string signature(reinterpret_cast<const char*>(p), 4);
        const uint32_t size = be32(p + 4);
        if (size > size_t(end - p - 8 - kChecksum))
            return damaged("an extension cut short");
        if (!(signature[0] >= 'A' && signature[0] <= 'Z')) {
            Problem = "its index uses the extension \"" + signature + "\", which is not known";
            return {};
        }
        p += 8 + size;
    }
    if (end - p != kChecksum)
        return damaged("cut short");
    return out;
}

bool TrackedPaths::tracks(std::string_view Path) const {
    return tracksIn({0, m_paths.size(), 0}, Path);
}

bool TrackedPaths::holdsTracked(std::string_view Path) const {
    if (Path.empty())
        return !m_paths.empty();
    if (tracks(Path))
        return true; // a submodule
    const Range in = below(Path);
    return in.first < in.last;
}

TrackedPaths::Range TrackedPaths::below(std::string_view Dir, const Range& Within) const {
    if (Dir.empty())
        return {0, m_paths.size(), 0};
    if (Within.first == Within.last)
        return {Within.first, Within.first, Dir.size() + 1};
    // Paths that begin with "Dir/" sort before "Dir0", '0' coming after '/'.
    std::string from(Dir);
    from += '/';
    std::string to(Dir);
    to += '0';
    const auto less = [this](const Span& S, std::string_view V) {
        return std::string_view(m_buffer.data() + S.offset, S.length) < V;
    };
    const auto begin = m_paths.begin() + static_cast<std::ptrdiff_t>(Within.first);
    const auto end = m_paths.begin() + static_cast<std::ptrdiff_t>(Within.last);
    const auto first = std::lower_bound(begin, end, std::string_view(from), less);
    const auto last = std::lower_bound(first, end, std::string_view(to), less);
    return {size_t(first - m_paths.begin()), size_t(last - m_paths.begin()), from.size()};
}

bool TrackedPaths::tracksIn(const Range& In, std::string_view Name) const {
    // Within the range every path has the same first In.prefix bytes, so
    // the rest of each is in order too.
    size_t lo = In.first, hi = In.last;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (at(mid).substr(In.prefix) < Name)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < In.last && at(lo).substr(In.prefix) == Name;
}

} // namespace Varnolt
