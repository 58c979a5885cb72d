// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings file: where it is, and every key with its section, type and
// default, in one place. The main window reads and writes the main values,
// the print dialog the print values; the command line only reads.

#include "search/catalogue.h"
#include "settings/profile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace Varnolt {

// The longest age Older than takes, in days (a hundred years).
constexpr int kMaxOlderThanDays = 36500;

// The most own file types the settings file holds: [FileTypes] Type1 to
// Type100.
constexpr int kMaxOwnFileTypes = 100;

// Why description and masks cannot make one of the user's own file types, in
// the words that follow "TypeN: ": a NUL or another control character, more
// than 255 bytes as stored ("description|masks"), a "|" among the masks (the
// stored value is split at its last "|"), an empty description, or masks
// that cannot be searched with (maskListProblem). Empty when they can. The
// reader skips such an entry, and neither the editor nor the writer lets one
// in.
QString fileTypeProblem(const QString& description, const QString& masks);

struct MainSettings {
    // [FileMask] Index: the catalogue entry. [FileMask] BuiltIn, written
    // beside it while Index or Types names one of the user's own types,
    // keeps how many entries were built in.
    int fileType = kDefaultFileType;
    // [FileMask] Types: the entries ticked together ("11,12,15"), counted
    // as Index is; empty when one is chosen (Index), and then not written.
    std::vector<int> fileTypes;
    bool includeSubdirs = true;  // [Options] SearchSubdirs
    bool confirmOnDelete = true; // [Options] ConfirmOnDelete
    bool matchUnits = true;      // [Options] MatchDCU
    bool showHints = true;       // [Options] ShowHints
    // [Options] UseTrash; readMain gives true where there is no settings
    // file yet (a new user), false for a file written without the key.
    bool useTrash = false;
    bool spareTracked = true; // [Options] SpareTracked: files Git tracks are never listed
    // [Options] OlderThan: only what is older than this many days is
    // listed; 0: any age. A stored number above kMaxOlderThanDays is read
    // with a message as 0, and sets keepStoredOlderThan: writeMain then
    // leaves the stored line as it is, for nobody chose the 0.
    int olderThanDays = 0;
    bool keepStoredOlderThan = false;
    // [Options] Exclude: ";"-separated shell patterns of folder names that
    // are never entered; empty: none.
    QString exclude;
    QByteArray startDirectory; // [StartLocation] Directory; empty: none
    // [Window] Geometry: the main window's size, place and maximised state
    // as the window saves them (in Base64); empty: none.
    QByteArray windowGeometry;
    // [Window] Splitter and FolderSplitter: where the line between the
    // folders and the list, and the one between the folder tree and the
    // files, were left (in Base64, as the splitters save them); empty:
    // where the window puts them.
    QByteArray splitter;
    QByteArray folderSplitter;
    // [Window] GroupByProject: the result list shown grouped by project (1)
    // or flat (0); any other value: flat.
    bool groupByProject = false;

    // The catalogue entry to use among count: an index past the last entry
    // (the user's own types changed since) selects the first, a negative
    // one the default.
    int fileTypeAmong(int count) const {
        return fileType < 0 ? kDefaultFileType : fileType < count ? fileType : 0;
    }
};

struct PrintSettings {
    bool headings = true; // [Print] Headings
    bool footers = true;  // [Print] Footers
    // [Print] LeftMargin, TopMargin, RightMargin, BottomMargin, in 1/300 inch.
    std::int16_t leftMargin = 100;
    std::int16_t topMargin = 100;
    std::int16_t rightMargin = 100;
    std::int16_t bottomMargin = 50;
    // [Print] Folder: where the list was last saved as a PDF file, for want
    // of a printer; empty: none yet (the documents folder).
    QByteArray folder;
};

class Settings {
public:
    explicit Settings(QString fileName) : m_fileName(std::move(fileName)) {}

    // Where the settings of the executable at exePath live: varnolt.INI
    // beside it when that exists (a portable copy; it is the settings file
    // even when it cannot be written, as one made read-only on purpose),
    // otherwise $XDG_CONFIG_HOME/Quimbrel/varnolt.INI (~/.config without an
    // absolute XDG_CONFIG_HOME). Nothing is made here; a write makes the
    // missing folders.
    static QString fileNameFor(const QString& exePath);

    const QString& fileName() const { return m_fileName; }

    // Values that are missing or cannot be read as their type give their
    // defaults. A number outside its range adds a message to problems, for
    // the default error box, and gives the default too.
    MainSettings readMain(QStringList& problems) const;
    // The user's own file types: [FileTypes] Type1, Type2, ... (read in
    // order until the first missing number, at most 100), each
    // "Description|mask;mask;...", split at the last "|" (a description may
    // hold one, a mask never does). A value that cannot be one is skipped,
    // and skipped gets "TypeN: why".
    std::vector<FileType> readFileTypes(QStringList& skipped) const;
    // The same entries as they stand, those readFileTypes skips too, for
    // the user to mend or delete rather than lose unseen: a value without
    // "|" is all description, with no masks.
    std::vector<FileType> readFileTypeEntries() const;
    // The catalogue the user picks from: the built-in entries, then the
    // user's own.
    std::vector<FileType> fileTypes(QStringList& skipped) const;
    // The warning that names every skipped file type with its reason.
    QString skippedTypesText(const QStringList& skipped) const;
    PrintSettings readPrint(QStringList& problems) const;

    // Write the values in their fixed order. The first write the system
    // refuses ends the burst; its message ("Unable to write to <path>:
    // <reason>") comes back, empty when all was written.
    QString writeMain(const MainSettings& values);
    QString writePrint(const PrintSettings& values);
    // Replaces the user's own file types with types, as Type1 to TypeN; the
    // higher TypeN keys go, every other line of the file stays as it was.
    // Types that fileTypeProblem refuses, or more than kMaxOwnFileTypes,
    // are never written: nothing is, and the message says why.
    QString writeFileTypes(const std::vector<FileType>& types);

private:
    void makeFolder() const;
    QString refused(std::error_code error) const;

    // The file is read anew for each burst of reads and each save, so
    // that two objects on one file never conflict.
    QString m_fileName;
};

} // namespace Varnolt
