// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Profile (INI) files: "[Section]" lines open sections, "Key=Value" lines
// hold entries. Sections and keys match without regard to letter case;
// blanks around keys and values are ignored, and so is one carriage return
// ending a line. A value with blanks at either end, or one that begins and
// ends with a double quote, is written inside double quotes; one pair of
// surrounding double quotes is removed on read, so every value reads back
// exactly as it was written. A UTF-8 byte-order mark at the start of the file is skipped
// on read and kept on write. Every read and every write is complete in
// itself: nothing is cached, so two objects on one file never conflict.
// Lines that are not understood are kept when the file is written.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace Varnolt {

// An integer as the profile reads it: optional blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits ("0x" in either case stands
// for "$"); the whole text must be the number, within 32 bits. Anything else
// gives nothing.
std::optional<std::int32_t> parseProfileInteger(const QByteArray& Text);

// Whether Value may stand in a profile: no NUL and no other control
// character except tab. The system reads a path only up to a NUL, and a
// control character hides what a value means from the person reading it, so
// a value with one is never used and never written.
bool isValidProfileValue(const QByteArray& Value);

// Why a write was refused, in the words that follow "Unable to write to
// <path>: " ("the file is read-only", "its folder is write-protected", "the
// disk is full", ...; the system's own text otherwise).
std::string writeFailureReason(std::error_code Error);

class IniFile {
public:
    explicit IniFile(QString FileName) : m_fileName(std::move(FileName)) {}

    const QString& fileName() const { return m_fileName; }

    // Why the file cannot be read: no permission, a FIFO or a device in its
    // place, more than 16 MiB; nothing when it can, or does not exist. Reads
    // of such a file give their defaults, and writes are refused with the
    // same reason: a file that was not read is never replaced.
    std::error_code readProblem() const;

    // Values are raw bytes: a path is stored exactly as the file system names
    // it. The value comes back as stored even when isValidProfileValue refuses
    // it, so that the caller can name it in its message.
    QByteArray readString(const QByteArray& Section, const QByteArray& Key,
                          const QByteArray& Default) const;
    std::int32_t readInteger(const QByteArray& Section, const QByteArray& Key,
                             std::int32_t Default) const;
    // A 16-bit number. A stored number outside -32768 to 32767 gives
    // Default and sets Error (result_out_of_range), for the caller to report,
    // however far out it is: digits beyond 32 bits, or a decimal number with
    // a fraction or an exponent ("1e9"), are out of range too. Such a number
    // within the range is no whole number: Default, without an error.
    std::int16_t readInteger16(const QByteArray& Section, const QByteArray& Key,
                               std::int16_t Default, std::error_code& Error) const;
    bool readBool(const QByteArray& Section, const QByteArray& Key, bool Default) const;

    // Return why the system refused the write (writeFailureReason words it),
    // and refuse a file without its owner's write permission
    // (Errc::FileReadOnly): a settings file made read-only is kept as it is,
    // as is anything but a regular file. The file is replaced atomically, so a
    // failed write leaves the old one whole; only a file whose directory
    // cannot be written is rewritten in place. A value that
    // isValidProfileValue refuses is not stored (Errc::ControlCharacter).
    std::error_code writeString(const QByteArray& Section, const QByteArray& Key,
                                const QByteArray& Value);
    std::error_code writeInteger(const QByteArray& Section, const QByteArray& Key,
                                 std::int32_t Value);
    std::error_code writeBool(const QByteArray& Section, const QByteArray& Key, bool Value);

private:
    QString m_fileName;
};

} // namespace Varnolt
