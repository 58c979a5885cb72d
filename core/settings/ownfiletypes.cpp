// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ownfiletypes.h"

#include "settings/settings.h"

#include <algorithm>
#include <stdexcept>

namespace Varnolt {

namespace {

// Two types are the same only when description and masks match exactly, text for text.
bool sameType(const FileType& a, const FileType& b) {
    return a.description == b.description && a.masks == b.masks;
}

} // namespace

// Each row remembers its place in stored, so rows that are edited or shifted by removals can still
// be traced to the saved list; added rows carry -1.
OwnFileTypes::OwnFileTypes(const std::vector<FileType>& stored) : m_stored(stored) {
    for (size_t i = 0; i < stored.size(); ++i)
        m_rows.push_back({stored[i], static_cast<int>(i)});
}

QString OwnFileTypes::problem(int row) const {
    return fileTypeProblem(at(row).description, at(row).masks);
}

bool OwnFileTypes::searchOnly(int row) const {
    // Only a type with no problem can be search-only: one whose masks buildListAllowed refuses.
    return problem(row).isEmpty() && !buildListAllowed(at(row).masks);
}

bool OwnFileTypes::canSave() const {
    for (int row = 0; row < count(); ++row)
        if (!problem(row).isEmpty())
            return false;
    // A stored list longer than kMaxOwnFileTypes also blocks saving until rows are removed.
    return count() <= kMaxOwnFileTypes;
}

bool OwnFileTypes::canAdd() const {
    return count() < kMaxOwnFileTypes;
}

int OwnFileTypes::add() {
    m_rows.push_back({FileType(), -1});
    return count() - 1;
}

void OwnFileTypes::change(int row, const FileType& type) {
    // at throws std::out_of_range for a row outside the list, as remove does explicitly.
    m_rows.at(static_cast<size_t>(row)).type = type;
}

void OwnFileTypes::remove(int row) {
    if (row < 0 || row >= count())
        throw std::out_of_range("OwnFileTypes::remove");
    m_rows.erase(m_rows.begin() + row);
}

std::vector<FileType> OwnFileTypes::types() const {
    std::vector<FileType> out;
    for (const Row& r : m_rows)
        out.push_back(r.type);
    return out;
}

int OwnFileTypes::selectionAfterSave(int selected, const FileType& selectedType) const {
    const int builtIn = static_cast<int>(fileTypeCatalogue().size());
    if (selected >= 0 && selected < builtIn)
        return selected;
    // The window lists the stored entries that can be used; the first stored
    // entry that is the selected type is the one it showed.
    const auto stored = std::find_if(m_stored.begin(), m_stored.end(), [&](const FileType& t) {
        return sameType(t, selectedType) && fileTypeProblem(t.description, t.masks).isEmpty();
    });
    // A selected own type that was never stored, or was stored only with a problem, falls back to
    // the default.
    if (stored == m_stored.end())
        return kDefaultFileType;
    const int was = static_cast<int>(stored - m_stored.begin());
    // With 5 built-in types and the selected type stored at 1, now the second row after a removal,
    // the answer is 5 + 1 = 6; a removed row gives the default.
    for (int row = 0; row < count(); ++row)
        if (m_rows[static_cast<size_t>(row)].stored == was)
            return builtIn + row;
    return kDefaultFileType;
}

} // namespace Varnolt
