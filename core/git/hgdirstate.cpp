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

} // namespace

bool HgDirstate::knowsRequirements(std::string_view requirements) {
    // What each changes is the store's form, which the dirstate does not
    // depend on; dirstate-v2 (another form of the dirstate itself) is not
    // among them, nor any experimental one.
    static const std::string_view kKnown[] = {"revlogv1",
                                              "store",
                                              "fncache",
                                              "dotencode",
                                              "generaldelta",
                                              "sparserevlog",
                                              "revlog-compression-zstd",
                                              "persistent-nodemap",
                                              "share-safe",
                                              "treemanifest",
                                              "internal-phase",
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
    return parse(bytes, out);
}

} // namespace Varnolt
