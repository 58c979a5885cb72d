#pragma once

// Profile (INI) files: "[Section]" lines open sections, "Key=Value" lines
// hold entries. Sections and keys match without regard to letter case;
// blanks around keys and values are ignored. Every read and every write is
// complete in itself: nothing is cached, so two objects on one file never
// conflict. Lines that are not understood are kept when the file is written.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

// An integer as the profile reads it: optional blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits ("0x" in either case stands
// for "$"); the whole text must be the number, within 32 bits. Anything else
// gives nothing.
std::optional<std::int32_t> ParseProfileInteger(const QByteArray& Text);

class TIniFile {
public:
    explicit TIniFile(QString FileName) : FFileName(std::move(FileName)) {}

    const QString& FileName() const { return FFileName; }

    // Values are raw bytes: a path is stored exactly as the file system names it.
    QByteArray ReadString(const QByteArray& Section, const QByteArray& Key,
                          const QByteArray& Default) const;
    std::int32_t ReadInteger(const QByteArray& Section, const QByteArray& Key,
                             std::int32_t Default) const;
    bool ReadBool(const QByteArray& Section, const QByteArray& Key, bool Default) const;

    // Raise EError "Unable to write to <path>" when the system refuses. The
    // file is replaced atomically, so a failed write leaves the old one whole.
    // A value holding a line break cannot be stored and raises the same.
    void WriteString(const QByteArray& Section, const QByteArray& Key, const QByteArray& Value);
    void WriteInteger(const QByteArray& Section, const QByteArray& Key, std::int32_t Value);
    void WriteBool(const QByteArray& Section, const QByteArray& Key, bool Value);

private:
    QString FFileName;
};

} // namespace platform
