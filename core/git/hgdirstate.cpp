// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/hgdirstate.h"

#include "errors.h"
#include "filesystem.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>

namespace Varnolt {

namespace {

// Larger records than any work tree of millions of files writes are not
// taken into memory.
constexpr size_t kMostBytes = size_t{1} << 30;
// The header: the work tree's two parent revisions.
constexpr size_t kParents = 40;
// An entry's fixed part: state, mode, size, time and the name's length.
constexpr size_t kEntryHead = 17;

std::uint32_t bigEndian(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}
std::uint16_t bigEndian16(const unsigned char* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// dirstate-v2 (hg help internals.dirstate-v2): the docket names a data
// file, whose tree of nodes (each 44 bytes) holds a node for every file and
// folder the dirstate knows.
constexpr std::string_view kDocketMarker = "dirstate-v2\n";
constexpr size_t kDocketRoot = 76;    // the tree's metadata: where the root nodes are
constexpr size_t kDocketUsed = 120;   // how much of the data file is used
constexpr size_t kDocketIdSize = 124; // the data file's name, after its length
constexpr size_t kNode = 44;
// A node's flags: tracked in the work tree, in the first parent, or
// holding what a merge brought; any of them makes it an entry (one only
// in the first parent is removed, and a revert brings it back).
constexpr std::uint16_t kEntryFlags = 0x7;

// The paths of the nodes that are entries in the data (its used part),
// from the root nodes at rootStart (count of them).
std::error_code v2Paths(std::string_view data, std::uint32_t rootStart, std::uint32_t rootCount,
                        std::vector<std::string>& out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    // Nodes to visit as (start, count); a damaged file that loops is caught
    // by there being more nodes than the data can hold.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pending{{rootStart, rootCount}};
    size_t visited = 0;
    while (!pending.empty()) {
        const auto [start, count] = pending.back();
        pending.pop_back();
        if (start > data.size() || count > (data.size() - start) / kNode)
            return Errc::RecordsDamaged;
        visited += count;
        if (visited > data.size() / kNode)
            return Errc::RecordsDamaged;
        for (std::uint32_t i = 0; i < count; ++i) {
            const unsigned char* node = bytes + start + size_t{i} * kNode;
            const std::uint32_t pathStart = bigEndian(node);
            const std::uint16_t pathLength = bigEndian16(node + 4);
            const std::uint32_t childStart = bigEndian(node + 14);
            const std::uint32_t childCount = bigEndian(node + 18);
            const std::uint16_t flags = bigEndian16(node + 30);
            if (pathStart > data.size() || pathLength > data.size() - pathStart || pathLength == 0)
                return Errc::RecordsDamaged;
            if (flags & kEntryFlags) {
                const std::string_view path = data.substr(pathStart, pathLength);
                if (path.front() == '/')
                    return Errc::RecordsDamaged;
                out.emplace_back(path);
            }
            if (childCount > 0)
                pending.emplace_back(childStart, childCount);
        }
    }
    return {};
}

} // namespace

bool HgDirstate::usesV2(std::string_view requirements) {
    for (size_t at = 0; at < requirements.size();) {
        const size_t end = std::min(requirements.find('\n', at), requirements.size());
        if (requirements.substr(at, end - at) == "dirstate-v2")
            return true;
        at = end + 1;
    }
    return false;
}

bool HgDirstate::knowsRequirements(std::string_view requirements) {
    // What each changes is the store's form, which the dirstate does not
    // depend on, or the dirstate's own form (dirstate-v2); no experimental
    // one is among them.
    static const std::string_view kKnown[] = {
        "revlogv1",           "dirstate-v2",  "store",        "fncache",
        "dotencode",          "generaldelta", "sparserevlog", "revlog-compression-zstd",
        "persistent-nodemap", "share-safe",   "treemanifest", "internal-phase",
        "bookmarksinstore"};
    size_t at = 0;
    while (at < requirements.size()) {
        size_t end = requirements.find('\n', at);
        if (end == std::string_view::npos)
            end = requirements.size();
        const std::string_view line = requirements.substr(at, end - at);
        at = end + 1;
        if (line.empty())
            continue;
        if (std::find(std::begin(kKnown), std::end(kKnown), line) == std::end(kKnown))
            return false;
    }
    return true;
}

std::error_code HgDirstate::parse(std::string_view bytes, HgDirstate& out) {
    out.tracked.clear();
    // An empty dirstate is a work tree with nothing tracked yet.
    if (bytes.empty())
        return {};
    if (bytes.size() < kParents)
        return Errc::RecordsDamaged;
    size_t at = kParents;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    while (at < bytes.size()) {
        if (bytes.size() - at < kEntryHead)
            return Errc::RecordsDamaged;
        const char state = bytes[at];
        const std::uint32_t length = bigEndian(data + at + 13);
        at += kEntryHead;
        if (length == 0 || length > bytes.size() - at)
            return Errc::RecordsDamaged;
        std::string_view name = bytes.substr(at, length);
        at += length;
        // A copy's source follows its name after a NUL.
        if (const size_t nul = name.find('\0'); nul != std::string_view::npos)
            name = name.substr(0, nul);
        if (state != 'n' && state != 'a' && state != 'r' && state != 'm')
            return Errc::FormatUnknown;
        if (name.empty() || name.front() == '/')
            return Errc::RecordsDamaged;
        out.tracked.emplace_back(name);
    }
    std::sort(out.tracked.begin(), out.tracked.end());
    return {};
}

std::error_code HgDirstate::parseV2(std::string_view docket, std::string_view data,
                                    HgDirstate& out) {
    out.tracked.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(docket.data());
    if (docket.size() < kDocketIdSize + 1 ||
        docket.substr(0, kDocketMarker.size()) != kDocketMarker)
        return Errc::RecordsDamaged;
    const std::uint32_t used = bigEndian(bytes + kDocketUsed);
    if (used > data.size())
        return Errc::RecordsDamaged;
    const std::error_code error = v2Paths(data.substr(0, used), bigEndian(bytes + kDocketRoot),
                                          bigEndian(bytes + kDocketRoot + 4), out.tracked);
    if (error) {
        out.tracked.clear();
        return error;
    }
    std::sort(out.tracked.begin(), out.tracked.end());
    out.tracked.erase(std::unique(out.tracked.begin(), out.tracked.end()), out.tracked.end());
    return {};
}

std::string HgDirstate::v2DataFile(std::string_view docket) {
    if (docket.size() <= kDocketIdSize)
        return std::string();
    const size_t length = static_cast<unsigned char>(docket[kDocketIdSize]);
    const std::string_view id = docket.substr(kDocketIdSize + 1, length);
    // Mercurial names it by hexadecimal digits; nothing else is taken for
    // a file name.
    if (id.size() != length || id.empty() || !std::all_of(id.begin(), id.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        }))
        return std::string();
    return "dirstate." + std::string(id);
}

std::error_code HgDirstate::read(const std::string& hgDir, HgDirstate& out) {
    out.tracked.clear();
    std::string requirements;
    if (const std::error_code error = readWholeFile(AT_FDCWD, (hgDir + "/requires").c_str(), true,
                                                    size_t{64} * 1024, requirements);
        error && error != std::errc::no_such_file_or_directory)
        return error;
    if (!knowsRequirements(requirements))
        return Errc::FormatUnknown;
    std::string bytes;
    if (const std::error_code error =
            readWholeFile(AT_FDCWD, (hgDir + "/dirstate").c_str(), true, kMostBytes, bytes)) {
        // A work tree where nothing was ever added has no dirstate yet.
        if (error == std::errc::no_such_file_or_directory)
            return {};
        return error;
    }
    if (!usesV2(requirements))
        return parse(bytes, out);
    // The docket, then the data file it names. Mercurial writes a new data
    // file before the docket that names it, so the two read here belong
    // together unless the docket changes between the reads.
    const std::string dataFile = v2DataFile(bytes);
    if (dataFile.empty())
        return bytes.empty() ? std::error_code() : Errc::RecordsDamaged;
    std::string data;
    if (const std::error_code error =
            readWholeFile(AT_FDCWD, (hgDir + "/" + dataFile).c_str(), true, kMostBytes, data))
        return error == std::errc::no_such_file_or_directory ? Errc::RecordsBusy : error;
    return parseV2(bytes, data, out);
}

} // namespace Varnolt
