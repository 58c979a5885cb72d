// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/profile.h"

#include "errors.h"
#include "filesystem.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace Varnolt {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArray trimmed(const QByteArray& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// A line's text without its blanks and without the carriage return of a
// CR LF line end. Any further carriage return belongs to the text.
QByteArray lineText(const QByteArray& raw) {
    return trimmed(raw.endsWith('\r') ? raw.chopped(1) : raw);
}

// A value that blanks at either end would lose on reading, or that a reader
// would take for a quoted one, is written inside double quotes.
QByteArray quoted(const QByteArray& value) {
    const bool needed =
        !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()) ||
                             (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
    return needed ? '"' + value + '"' : value;
}

QByteArray unquoted(const QByteArray& value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.mid(1, value.size() - 2);
    return value;
}

bool sameName(const QByteArray& a, const QByteArray& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A line's meaning: a section header, an entry, or neither.
struct ProfileLine {
    enum Kind { Other, Section, Entry } kind = Other;
    QByteArray name;  // section or key
    QByteArray value; // without its surrounding quotes
};

ProfileLine parse(const QByteArray& raw) {
    const QByteArray line = lineText(raw);
    ProfileLine l;
    if (line.startsWith('[')) {
        const qsizetype close = line.indexOf(']');
        if (close > 0) {
            l.kind = ProfileLine::Section;
            l.name = trimmed(line.mid(1, close - 1));
        }
        return l;
    }
    if (line.startsWith(';') || line.startsWith('#'))
        return l;
    const qsizetype eq = line.indexOf('=');
    if (eq > 0) {
        l.kind = ProfileLine::Entry;
        l.name = trimmed(line.left(eq));
        l.value = unquoted(trimmed(line.mid(eq + 1)));
    }
    return l;
}

const QByteArray kByteOrderMark = "\xEF\xBB\xBF";

// No settings file of the program's comes near this size; one this large
// is still read in well under a second.
constexpr size_t kSettingsLimit = size_t(64) << 20;

// Where a number's digits start, as a settings file writes numbers: after
// blanks, a sign, and "$" (or a leading "0x", read as "$") before
// hexadecimal digits.
struct NumberStart {
    QByteArray text; // with "0x" written as "$"
    qsizetype digits = 0;
    bool negative = false;
    bool hex = false;
};

NumberStart numberStart(const QByteArray& text) {
    NumberStart start;
    start.text = text;
    QByteArray& t = start.text;
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        t = "$" + t.mid(2);
    qsizetype i = 0;
    while (i < t.size() && isBlank(t[i]))
        ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        start.negative = t[i++] == '-';
    start.hex = i < t.size() && t[i] == '$';
    if (start.hex)
        ++i;
    start.digits = i;
    return start;
}

// Whether text is a number that lies outside min to max: an integer as
// parseProfileInteger reads it but of any length, or a decimal number with a
// fraction or an exponent ("1e9"). Such a value is out of range, however
// far out, rather than no number at all.
bool isNumberOutside(const QByteArray& text, double min, double max) {
    const NumberStart start = numberStart(text);
    const QByteArray& t = start.text;
    qsizetype i = start.digits;
    const bool negative = start.negative;
    const auto isDigit = [&t](qsizetype at) {
        return at < t.size() && t[at] >= '0' && t[at] <= '9';
    };
    double magnitude = 0;
    if (start.hex) {
        const qsizetype from = i;
        for (; i < t.size() && std::isxdigit(static_cast<unsigned char>(t[i])); ++i) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(t[i])));
            magnitude = magnitude * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
        }
        if (i == from || i != t.size())
            return false;
    } else {
        const qsizetype from = i;
        qsizetype digits = 0;
        for (; isDigit(i); ++i)
            ++digits;
        if (i < t.size() && t[i] == '.')
            for (++i; isDigit(i); ++i)
                ++digits;
        if (digits == 0)
            return false;
        if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
            ++i;
            if (i < t.size() && (t[i] == '+' || t[i] == '-'))
                ++i;
            if (!isDigit(i))
                return false;
            while (isDigit(i))
                ++i;
        }
        if (i != t.size())
            return false;
        const std::string number = t.mid(from).toStdString();
        const auto read = std::from_chars(number.data(), number.data() + number.size(), magnitude);
        if (read.ec == std::errc::result_out_of_range && magnitude == 0)
            magnitude = std::numeric_limits<double>::infinity(); // beyond any double
        else if (read.ec != std::errc() && read.ec != std::errc::result_out_of_range)
            return false;
    }
    const double value = negative ? -magnitude : magnitude;
    return value < min || value > max;
}

// A refusal that concerned the folder (making a file there) rather than
// the file itself.
std::error_code folderError(int code) {
    if (code == EACCES || code == EPERM)
        return Errc::FolderWriteProtected;
    if (code == ENOENT || code == ENOTDIR)
        return Errc::FolderMissing;
    return systemError(code);
}

std::error_code fileError(int code) {
    if (code == EACCES || code == EPERM)
        return Errc::FileReadOnly;
    return systemError(code);
}

// Replaces the file at path with text through a new file beside it, so that
// a write stopped half-way leaves the old file whole. Only a file whose
// folder takes no new file is rewritten in place. A symbolic link keeps
// pointing at the file, which is the one replaced. The new file keeps the old
// one's permissions. A file without its owner's write permission counts as
// read-only even for a user whom permissions do not bind: a settings file
// made read-only is kept as it is.
std::error_code replaceFile(const QByteArray& path, const QByteArray& text) {
    QByteArray target = path;
    struct stat st;
    const bool exists = stat(path.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        return folderError(errno);
    if (exists) {
        if (S_ISDIR(st.st_mode))
            return systemError(EISDIR);
        // A FIFO or a device in its place is never written, nor replaced.
        if (!S_ISREG(st.st_mode))
            return Errc::NotRegularFile;
        if (char* real = realpath(path.constData(), nullptr)) {
            target = real;
            std::free(real);
        }
        if (!(st.st_mode & S_IWUSR))
            return Errc::FileReadOnly;
        if (access(target.constData(), W_OK) != 0)
            return fileError(errno);
    }

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // Private until it has the old file's permissions.
        fd = open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    const bool inPlace = fd < 0;
    if (inPlace) {
        const int error = errno;
        if (!exists || (error != EACCES && error != EPERM))
            return folderError(error);
        fd = open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return fileError(errno);
    } else if (exists) {
        // Should this fail, the new file stays private to its owner.
        fchmod(fd, st.st_mode & 07777);
    }

    int failure = 0;
    bool folderFailure = false;
    for (qsizetype done = 0; done < text.size() && !failure;) {
        const ssize_t n =
            write(fd, text.constData() + done, static_cast<size_t>(text.size() - done));
        if (n >= 0)
            done += n;
        else if (errno != EINTR)
            failure = errno;
    }
    // EINVAL: a file system that cannot sync; the data is written all the same.
    if (!failure && fsync(fd) != 0 && errno != EINVAL)
        failure = errno;
    if (close(fd) != 0 && !failure)
        failure = errno;
    if (!failure && !inPlace && rename(temp.constData(), target.constData()) != 0) {
        failure = errno;
        folderFailure = true;
    }
    if (!failure)
        return {};
    if (!inPlace)
        unlink(temp.constData());
    return folderFailure ? folderError(failure) : fileError(failure);
}

} // namespace

std::optional<std::int32_t> parseProfileInteger(const QByteArray& text) {
    const NumberStart start = numberStart(text);
    const QByteArray& t = start.text;
    qsizetype i = start.digits;
    const bool negative = start.negative;
    const bool hex = start.hex;
    if (i == t.size())
        return std::nullopt;
    std::uint64_t v = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
        if (v > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (hex) {
        // Hexadecimal covers the 32-bit pattern: $FFFFFFFF is -1.
        const auto bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(bits)) : bits;
    }
    if (negative) {
        if (v > 0x80000000ull)
            return std::nullopt;
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(v));
    }
    if (v > 0x7FFFFFFFull)
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

bool isValidProfileValue(const QByteArray& value) {
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F)
            return false;
    }
    return true;
}

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName)) {
    std::string text;
    // Only a regular file is read, and never waited on (a FIFO).
    m_readError = readWholeFile(AT_FDCWD, QFile::encodeName(m_fileName).constData(), true,
                                kSettingsLimit, text);
    if (m_readError == std::errc::no_such_file_or_directory ||
        m_readError == std::errc::not_a_directory)
        m_readError.clear();
    QByteArray all = QByteArray::fromStdString(text);
    m_bom = all.startsWith(kByteOrderMark);
    if (m_bom)
        all.remove(0, kByteOrderMark.size());
    if (all.endsWith('\n'))
        all.chop(1);
    if (!all.isEmpty())
        for (QByteArray& line : all.split('\n'))
            m_lines.push_back(std::move(line));
    index();
}

void IniFile::index() {
    m_sections.clear();
    m_values.clear();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        // Only a line whose text begins with "[" can be a header: the
        // others are not taken apart here.
        const QByteArray& line = m_lines[i];
        qsizetype at = 0;
        while (at < line.size() && isBlank(line[at]))
            ++at;
        if (at == line.size() || line[at] != '[')
            continue;
        const ProfileLine l = parse(line);
        if (l.kind == ProfileLine::Section)
            m_sections.push_back({l.name.toLower(), i});
    }
}

const std::unordered_map<std::string, QByteArray>&
IniFile::valuesOf(const QByteArray& section) const {
    const QByteArray folded = section.toLower();
    const std::string name = folded.toStdString();
    if (const auto found = m_values.find(name); found != m_values.end())
        return found->second;
    // Each section's keys are taken apart when it is first read: another
    // program's sections in the same file cost nothing.
    std::unordered_map<std::string, QByteArray>& values = m_values[name];
    for (size_t s = 0; s < m_sections.size(); ++s) {
        if (m_sections[s].first != folded)
            continue;
        const size_t end = s + 1 < m_sections.size() ? m_sections[s + 1].second : m_lines.size();
        for (size_t i = m_sections[s].second + 1; i < end; ++i) {
            const ProfileLine l = parse(m_lines[i]);
            // The first of a key counts, as a reader going down the file
            // finds it.
            if (l.kind == ProfileLine::Entry)
                values.try_emplace(l.name.toLower().toStdString(), l.value);
        }
    }
    return values;
}

QByteArray IniFile::readString(const QByteArray& section, const QByteArray& key,
                               const QByteArray& fallback) const {
    const std::unordered_map<std::string, QByteArray>& values = valuesOf(section);
    const auto found = values.find(key.toLower().toStdString());
    return found == values.end() ? fallback : found->second;
}

std::int32_t IniFile::readInteger(const QByteArray& section, const QByteArray& key,
                                  std::int32_t fallback) const {
    return parseProfileInteger(readString(section, key, QByteArray())).value_or(fallback);
}

std::int16_t IniFile::readInteger16(const QByteArray& section, const QByteArray& key,
                                    std::int16_t fallback, std::error_code& error) const {
    error.clear();
    constexpr auto kMin = std::numeric_limits<std::int16_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int16_t>::max();
    const QByteArray text = readString(section, key, QByteArray());
    if (const std::optional<std::int32_t> value = parseProfileInteger(text);
        value && *value >= kMin && *value <= kMax)
        return static_cast<std::int16_t>(*value);
    if (parseProfileInteger(text) || isNumberOutside(text, kMin, kMax))
        error = std::make_error_code(std::errc::result_out_of_range);
    return fallback;
}

bool IniFile::readBool(const QByteArray& section, const QByteArray& key, bool fallback) const {
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

std::error_code IniFile::setString(const QByteArray& section, const QByteArray& key,
                                   const QByteArray& value) {
    if (!isValidProfileValue(value))
        return Errc::ControlCharacter;
    // A file that could not be read is never replaced by one without its
    // lines.
    if (m_readError)
        return m_readError;
    const QByteArray entry = key + "=" + quoted(value);
    const QByteArray folded = section.toLower();
    // The key's line in the first section of that name, else a new line at
    // that section's end (after its last line with text), else a new
    // section at the file's end.
    for (size_t s = 0; s < m_sections.size(); ++s) {
        if (m_sections[s].first != folded)
            continue;
        const size_t end = s + 1 < m_sections.size() ? m_sections[s + 1].second : m_lines.size();
        size_t last = m_sections[s].second;
        for (size_t i = last + 1; i < end; ++i) {
            const ProfileLine l = parse(m_lines[i]);
            if (l.kind == ProfileLine::Entry && sameName(l.name, key)) {
                m_lines[i] = entry;
                m_values.erase(folded.toStdString());
                return {};
            }
            if (!lineText(m_lines[i]).isEmpty())
                last = i;
        }
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(last + 1), entry);
        for (size_t later = s + 1; later < m_sections.size(); ++later)
            ++m_sections[later].second;
        m_values.erase(folded.toStdString());
        return {};
    }
    if (!m_lines.empty() && !lineText(m_lines.back()).isEmpty())
        m_lines.emplace_back();
    m_sections.push_back({folded, m_lines.size()});
    m_lines.push_back("[" + section + "]");
    m_lines.push_back(entry);
    m_values.erase(folded.toStdString());
    return {};
}

std::error_code IniFile::remove(const QByteArray& section, const QByteArray& key) {
    if (m_readError)
        return m_readError;
    const QByteArray folded = section.toLower();
    size_t removed = 0;
    for (size_t s = 0; s < m_sections.size(); ++s) {
        // Sections after lines taken out start that much earlier.
        m_sections[s].second -= removed;
        if (m_sections[s].first != folded)
            continue;
        const size_t end =
            s + 1 < m_sections.size() ? m_sections[s + 1].second - removed : m_lines.size();
        for (size_t i = end; i > m_sections[s].second + 1; --i) {
            const ProfileLine l = parse(m_lines[i - 1]);
            if (l.kind == ProfileLine::Entry && sameName(l.name, key)) {
                m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i - 1));
                ++removed;
            }
        }
    }
    if (removed > 0)
        m_values.erase(folded.toStdString());
    return {};
}

std::error_code IniFile::setInteger(const QByteArray& section, const QByteArray& key,
                                    std::int32_t value) {
    return setString(section, key, QByteArray::number(value));
}

std::error_code IniFile::setBool(const QByteArray& section, const QByteArray& key, bool value) {
    return setString(section, key, value ? "1" : "0");
}

std::error_code IniFile::save() {
    if (m_readError)
        return m_readError;
    QByteArray text = m_bom ? kByteOrderMark : QByteArray();
    qsizetype size = text.size();
    for (const QByteArray& l : m_lines)
        size += l.size() + 1;
    text.reserve(size);
    for (const QByteArray& l : m_lines)
        text.append(l).append('\n');
    return replaceFile(QFile::encodeName(m_fileName), text);
}

std::error_code IniFile::writeString(const QByteArray& section, const QByteArray& key,
                                     const QByteArray& value) {
    if (const std::error_code error = setString(section, key, value))
        return error;
    return save();
}

std::error_code IniFile::writeInteger(const QByteArray& section, const QByteArray& key,
                                      std::int32_t value) {
    return writeString(section, key, QByteArray::number(value));
}

std::error_code IniFile::writeBool(const QByteArray& section, const QByteArray& key, bool value) {
    return writeString(section, key, value ? "1" : "0");
}

std::string writeFailureReason(std::error_code error) {
    if (const auto words =
            ownWords(error, {{EISDIR, QT_TRANSLATE_NOOP("Texts", "it is a directory")},
                             {ENOSPC, QT_TRANSLATE_NOOP("Texts", "the disk is full")},
                             {EDQUOT, QT_TRANSLATE_NOOP("Texts", "the disk quota is used up")},
                             {EROFS, QT_TRANSLATE_NOOP("Texts", "the disk is read-only")}}))
        return *words;
    return errorReason(error);
}

} // namespace Varnolt
