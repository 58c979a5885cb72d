// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/gitbudget.h"

#include "errors.h"
#include "filesystem.h"

#include <fcntl.h>

#include <algorithm>

namespace Varnolt {

RecordsProblem GitBudget::overBudget(const std::string& path) const {
    return {make_error_code(Errc::GitTooCostly), path};
}

RecordsProblem GitBudget::cancelledProblem() {
    return {std::make_error_code(std::errc::operation_canceled), {}};
}

RecordsProblem GitBudget::spendFile(std::int64_t size, const std::string& path) {
    if (cancelled())
        return cancelledProblem();
    // fetch_add returns the count before adding, so adding 1 and size again gives the totals with
    // this file included. The check runs after counting, so the file that crosses a limit is
    // itself counted and reported: with files at 256, the 257th call returns the problem.
    const std::int64_t files = m_files.fetch_add(1, std::memory_order_relaxed) + 1;
    const std::int64_t bytes = m_bytes.fetch_add(size, std::memory_order_relaxed) + size;
    if (files > m_limits.files || bytes > m_limits.bytes)
        return overBudget(path);
    return {};
}

RecordsProblem GitBudget::spendEntries(std::int64_t count, const std::string& path) {
    if (cancelled())
        return cancelledProblem();
    // The same check as for files: the count is added first and then compared. With entries at
    // 1000000, adding 3 to 999999 reports the problem.
    if (m_entries.fetch_add(count, std::memory_order_relaxed) + count > m_limits.entries)
        return overBudget(path);
    return {};
}

std::error_code GitBudget::readFile(const std::string& path, bool followLink, std::size_t limit,
                                    std::string& text, RecordsProblem& problem) {
    text.clear();
    if (cancelled()) {
        problem = cancelledProblem();
        return {};
    }
    // The read is capped at what the budget still allows, not only at the caller's limit. A file
    // that would overrun the budget therefore stops the read early instead of being read whole.
    const std::size_t left = bytesLeft(limit);
    const std::error_code error =
        readWholeFile(AT_FDCWD, path.c_str(), followLink, left, text, m_cancel);
    if (error == std::errc::operation_canceled) {
        problem = cancelledProblem();
        return {};
    }
    // A file_too_large error with left below limit means the cap came from the budget, so it is
    // reported as over budget. When left equals limit, the file is too large by the caller's own
    // limit, and the error goes back to the caller.
    if (error == std::errc::file_too_large && left < limit) {
        problem = overBudget(path);
        return {};
    }
    if (!error)
        problem = spendFile(static_cast<std::int64_t>(text.size()), path);
    return error;
}

std::size_t GitBudget::bytesLeft(std::size_t limit) const {
    // spendFile adds bytes before it checks them, so the total can pass the limit and left can be
    // negative; such a case is clamped to 0.
    const std::int64_t left = m_limits.bytes - m_bytes.load(std::memory_order_relaxed);
    return left <= 0 ? 0 : std::min(limit, static_cast<std::size_t>(left));
}

} // namespace Varnolt
