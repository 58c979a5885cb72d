// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings file: where it is, and every key with its section, type and
// default, in one place. The main window reads and writes the main values,
// the print dialog the print values; the command line only reads.

#include "core/profile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Varnolt {

struct MainSettings {
    int fileType = 0;            // [FileMask] Index: the catalogue entry
    bool includeSubdirs = true;  // [Options] SearchSubdirs
    bool confirmOnDelete = true; // [Options] ConfirmOnDelete
    bool matchUnits = true;      // [Options] MatchDCU
    bool showHints = true;       // [Options] ShowHints
    QByteArray startDirectory;   // [StartLocation] Directory; empty: none
};

struct PrintSettings {
    bool headings = true; // [Print] Headings
    bool footers = true;  // [Print] Footers
    // [Print] LeftMargin, TopMargin, RightMargin, BottomMargin, in 1/300 inch.
    std::int16_t leftMargin = 100;
    std::int16_t topMargin = 100;
    std::int16_t rightMargin = 100;
    std::int16_t bottomMargin = 50;
};

class Settings {
public:
    explicit Settings(QString FileName) : m_file(std::move(FileName)) {}

    // Where the settings of the executable at ExePath live: beside it, named
    // after its file name cut before the first "." plus ".INI". A file there
    // is the settings file even when it cannot be written (it may have been
    // made read-only on purpose); without one, a directory that cannot be
    // written sends them to the user's configuration directory.
    static QString fileNameFor(const QString& ExePath);

    const QString& fileName() const { return m_file.fileName(); }

    // Values that are missing or cannot be read as their type give their
    // defaults. A number outside its range adds a message to Problems, for
    // the default error box, and gives the default too.
    MainSettings readMain(QStringList& Problems) const;
    PrintSettings readPrint(QStringList& Problems) const;

    // Write the values in their fixed order. The first write the system
    // refuses ends the burst; its message ("Unable to write to <path>:
    // <reason>") comes back, empty when all was written.
    QString writeMain(const MainSettings& Values);
    QString writePrint(const PrintSettings& Values);

private:
    QString refused(std::error_code Error) const;

    IniFile m_file;
};

} // namespace Varnolt
