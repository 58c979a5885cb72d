// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The fixed catalogue of file types the user picks from, and the pure rules
// that hang on an entry.

#include "search/filemask.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Varnolt {

struct FileType {
    QString description; // shown in the drop-down
    QString masks;       // masks separated by ";" without blanks
    // Lists what the Git repository ignores instead of what masks match.
    bool gitIgnored = false;
    // The entries (by index) it gathers, each listing under its own name;
    // its masks are theirs together.
    std::vector<int> gathers = {};
};

// The entries in their fixed order; the settings file stores the index.
std::vector<FileType> fileTypeCatalogue();
// The entry that lists what Git ignores.
constexpr int kGitIgnoredFileType = 14;
// The entry a first start shows: "Editor backup files", the leftovers a
// user meets first on this platform.
constexpr int kDefaultFileType = 5;
// The entry that gathers the folders of build output and package caches.
constexpr int kProjectArtefacts = 19;

// The order the entries are offered in: the types of today's tools first,
// the old compiled-unit and backup ones last (indexes stay as they are);
// the user's own types, which follow the catalogue, keep theirs.
std::vector<int> fileTypeOrder(int count);

// A type's short name, for a list's Type column: its description without
// what its parentheses say.
QString shortTypeName(const QString& description);

// A choice of types (indexes into types) as the list names its entries:
// each chosen type once, in the order of the choice, with a type that
// gathers others standing for them. Indexes out of range are left out.
std::vector<int> expandTypes(const std::vector<FileType>& types, const std::vector<int>& chosen);

// Why chosen types cannot be searched together (a type that lists what
// Git ignores lists by itself), or an empty text when they can.
QString typeChoiceProblem(const std::vector<FileType>& types, const std::vector<int>& chosen);

// A list of type numbers as the user writes it ("10,11, 12"), or nullopt
// when a piece is no number.
std::optional<std::vector<int>> parseTypeList(const QString& text);
QString typeListText(const std::vector<int>& types);

// Splits a mask list at every ";"; nothing is trimmed, an empty piece is an
// empty mask, and at least one mask always comes back.
QStringList splitMasks(const QString& masks);

// The masks of a mask list, made ready for matching names (raw bytes).
MaskSet maskSetOf(const QString& masks);

// Why a mask list cannot be searched with (an empty mask, a mask that can
// match nothing: a "/" inside, an empty set "[]"), or an empty text when it
// can.
QString maskListProblem(const QString& masks);

// The folders to skip from a ";"-separated list as the user types it
// ("vendor; third_*"): each pattern trimmed, empty ones dropped, and a
// trailing "/" dropped (a folder's name is meant either way).
QStringList excludePatterns(const QString& list);

// Why a pattern of folders to skip can never match a folder's name, or an
// empty text when it can.
QString excludeProblem(const QString& pattern);

// Build List is refused for a mask list that matches every file that is
// not hidden ("*.*", "*", "?*", "*;?", "[!.]*") or every directory ("*/"):
// such an entry lists everything and must never feed a deletion.
bool buildListAllowed(const QString& masks);

// Whether the entry lists directories whole.
bool isDirectoryType(const QString& masks);

// The Match check box belongs to entries of files whose description names
// ".DCU" (letters a to z compared without case).
bool showsMatchOption(const FileType& type);

} // namespace Varnolt
