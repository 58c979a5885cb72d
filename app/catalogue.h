#pragma once

// The fixed catalogue of file types the user picks from, and the pure rules
// that hang on an entry.

#include <QString>
#include <QStringList>

#include <vector>

namespace app {

struct TFileMaskTextObject {
    QString Description; // shown in the drop-down
    QString MaskList;    // masks separated by ";" without blanks
};

// The entries in their fixed order; the settings file stores the index.
const std::vector<TFileMaskTextObject>& FileTypeCatalogue();

// Splits a mask list at every ";"; nothing is trimmed, an empty piece is an
// empty mask, and at least one mask always comes back.
QStringList SplitMasks(const QString& MaskList);

// Build List is refused for a mask list holding "*.*" anywhere: such an
// entry lists every file and must never feed a deletion.
bool BuildListAllowed(const QString& MaskList);

// The Match check box belongs to entries whose description names ".DCU"
// (letters a to z compared without case).
bool ShowsMatchCheckBox(const QString& Description);

} // namespace app
