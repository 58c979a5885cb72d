// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Profile (INI) files: "[section]" lines open sections, "key=value" lines
// hold entries. Sections and keys match without regard to letter case;
// blanks around keys and values are ignored, and so is one carriage return
// ending a line. A value with blanks at either end, or one that begins and
// ends with a double quote, is written inside double quotes; one pair of
// surrounding double quotes is removed on read, so every value reads back
// exactly as it was written. A UTF-8 byte-order mark at the start of the file is skipped
// on read and kept on write. A file is read once into an IniFile, and
// written once per save; an IniFile is made for one burst of reads or of
// changes, so two of them on one file never conflict.
// Lines that are not understood are kept when the file is written.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Varnolt {

// An integer as the profile reads it: optional blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits ("0x" in either case stands
// for "$"); the whole text must be the number, within 32 bits. Anything else
// gives nothing.
std::optional<std::int32_t> parseProfileInteger(const QByteArray& text);

// Whether value may stand in a profile: no NUL and no other control
// character except tab. The system reads a path only up to a NUL, and a
// control character hides what a value means from the person reading it, so
// a value with one is never used and never written.
bool isValidProfileValue(const QByteArray& value);

// Why a write was refused, in the words that follow "Unable to write to
// <path>: " ("the file is read-only", "its folder is write-protected", "the
// disk is full", ...; the system's own text otherwise).
std::string writeFailureReason(std::error_code error);

class IniFile {
public:
    // Reads the file fileName once (one that is not there is an empty one):
    // every read is served from what was read, and changes stay in this
    // copy until save() writes it in one piece.
    explicit IniFile(QString fileName);

    const QString& fileName() const { return m_fileName; }

    // Why the file cannot be read: no permission, a FIFO or a device in its
    // place, more than 64 MiB; nothing when it can, or does not exist. Reads
    // of such a file give their defaults, and changes are refused with the
    // same reason: a file that was not read is never replaced.
    std::error_code readProblem() const { return m_readError; }

    // Values are raw bytes: a path is stored exactly as the file system names
    // it. The value comes back as stored even when isValidProfileValue refuses
    // it, so that the caller can name it in its message. The first of a key
    // in its section counts.
    QByteArray readString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& fallback) const;
    std::int32_t readInteger(const QByteArray& section, const QByteArray& key,
                             std::int32_t fallback) const;
    // A 16-bit number. A stored number outside -32768 to 32767 gives
    // fallback and sets error (result_out_of_range), for the caller to report,
    // however far out it is: digits beyond 32 bits, or a decimal number with
    // a fraction or an exponent ("1e9"), are out of range too. Such a number
    // within the range is no whole number: fallback, without an error.
    std::int16_t readInteger16(const QByteArray& section, const QByteArray& key,
                               std::int16_t fallback, std::error_code& error) const;
    bool readBool(const QByteArray& section, const QByteArray& key, bool fallback) const;

    // Changes a value in this copy: the line of the key in the first section
    // of that name, else a new line at that section's end, else a new
    // section. Every other line stays as it was, in its order. A value that
    // isValidProfileValue refuses is not stored (Errc::ControlCharacter).
    std::error_code setString(const QByteArray& section, const QByteArray& key,
                              const QByteArray& value);
    std::error_code setInteger(const QByteArray& section, const QByteArray& key,
                               std::int32_t value);
    std::error_code setBool(const QByteArray& section, const QByteArray& key, bool value);
    // Takes every line of key out of every section of that name in this
    // copy, so that no later line of it shows through; a key that is not
    // there changes nothing.
    std::error_code remove(const QByteArray& section, const QByteArray& key);
    // Writes this copy back, replacing the file atomically, so a failed write
    // leaves the old one whole; only a file whose directory cannot be written
    // is rewritten in place. Returns why the system refused the write
    // (writeFailureReason words it), and refuses a file without its owner's
    // write permission (Errc::FileReadOnly): a settings file made read-only
    // is kept as it is, as is anything but a regular file.
    std::error_code save();
    // One value set and saved at once.
    std::error_code writeString(const QByteArray& section, const QByteArray& key,
                                const QByteArray& value);
    std::error_code writeInteger(const QByteArray& section, const QByteArray& key,
                                 std::int32_t value);
    std::error_code writeBool(const QByteArray& section, const QByteArray& key, bool value);

private:
    // Finds the sections.
    void index();
    // The first value of every key of the sections named section.
    const std::unordered_map<std::string, QByteArray>& valuesOf(const QByteArray& section) const;

    QString m_fileName;
    std::error_code m_readError;
    bool m_bom = false;
    std::vector<QByteArray> m_lines; // as they were read, without line ends
    // Each section's header: its name without letter case, and its line.
    std::vector<std::pair<QByteArray, size_t>> m_sections;
    // The values of each section read so far, by section and key without
    // letter case; a change forgets its section's.
    mutable std::unordered_map<std::string, std::unordered_map<std::string, QByteArray>> m_values;
};

} // namespace Varnolt
