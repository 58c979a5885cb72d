// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file dialog that asks where to save a file. Every such question goes
// through the service returned by fileChooser(), so tests can answer it.

#include <QString>

namespace Varnolt {

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The file the user names to save to, over the active window, the
    // dialog opening at suggested (a folder and a name) and offering the
    // files filter names ("PDF files (*.pdf)"); empty when the user cancels.
    virtual QString saveFile(const QString& caption, const QString& suggested,
                             const QString& filter) = 0;
};

FileChooser& fileChooser();
// Replaces the service (tests); nullptr restores the real one. Returns the
// replacement that was in place (nullptr for the real one).
FileChooser* setFileChooser(FileChooser* chooser);

} // namespace Varnolt
