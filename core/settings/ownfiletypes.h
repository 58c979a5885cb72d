// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The user's own file types while the editor changes them: the entries as
// the settings file holds them, those that cannot be used too, each with why
// it cannot be saved or whether it only lists; and where the entry the
// window had selected went, once they are saved.

#include "search/catalogue.h"

#include <vector>

namespace Varnolt {

class OwnFileTypes {
public:
    // stored: the entries as Settings::readFileTypeEntries gives them.
    explicit OwnFileTypes(const std::vector<FileType>& stored);

    int count() const { return static_cast<int>(m_rows.size()); }
    const FileType& at(int row) const { return m_rows.at(static_cast<size_t>(row)).type; }
    // Why the entry at row cannot be saved (fileTypeProblem); empty when it
    // can.
    QString problem(int row) const;
    // Whether the entry at row can be saved but only lists: its masks match
    // every name, so it never builds a list (as "All files (*.*)").
    bool searchOnly(int row) const;
    // Whether every entry can be saved: one that cannot is mended or deleted
    // first, never dropped unseen.
    bool canSave() const;
    bool canAdd() const;

    // Adds an empty entry at the end and gives its row.
    int add();
    void change(int row, const FileType& type);
    void remove(int row);

    std::vector<FileType> types() const;

    // The catalogue entry to select once the entries are saved, when
    // selected (of type selectedType) was selected before: a built-in entry
    // stays; one of the user's follows the stored entry it was, changed or
    // not, to its row now; one deleted gives way to the default.
    int selectionAfterSave(int selected, const FileType& selectedType) const;

private:
    struct Row {
        FileType type;
        int stored; // its place in the settings file, -1 when added
    };
    std::vector<FileType> m_stored;
    std::vector<Row> m_rows;
};

} // namespace Varnolt
