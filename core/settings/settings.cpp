// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

#include "logging.h"
#include "programinfo.h"
#include "texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace Varnolt {

namespace {

const QByteArray kFileMask = "FileMask";
const QByteArray kOptions = "Options";
const QByteArray kStartLocation = "StartLocation";
const QByteArray kWindow = "Window";
const QByteArray kPrint = "Print";
const QByteArray kFileTypes = "FileTypes";

// Makes the folder dir and the missing ones above it, for the user alone,
// as the desktop's convention for settings folders has it (mode 0700); one
// that exists keeps its permissions. A folder that cannot be made shows in the
// write that follows.
void makeFolders(const QByteArray& dir) {
    if (dir.isEmpty() || ::mkdir(dir.constData(), 0700) == 0 || errno != ENOENT)
        return;
    const qsizetype slash = dir.lastIndexOf('/');
    if (slash <= 0)
        return;
    makeFolders(dir.left(slash));
    ::mkdir(dir.constData(), 0700);
}

QByteArray fileTypeKey(int n) {
    return "Type" + QByteArray::number(n);
}

// The values of [FileTypes] Type1, Type2, ... as they are stored, up to the
// first missing number.
std::vector<QByteArray> storedFileTypes(const IniFile& file) {
    std::vector<QByteArray> values;
    const QByteArray none = QByteArray(1, '\0') + "none";
    for (int n = 1; n <= kMaxOwnFileTypes; ++n) {
        QByteArray value = file.readString(kFileTypes, fileTypeKey(n), none);
        if (value == none)
            break;
        values.push_back(std::move(value));
    }
    return values;
}

// A stored file type split at its last "|": a description may hold one, the
// masks never do.
FileType splitFileType(const QByteArray& value) {
    const qsizetype bar = value.lastIndexOf('|');
    if (bar < 0)
        return {QString::fromUtf8(value), QString()};
    return {QString::fromUtf8(value.left(bar)), QString::fromUtf8(value.mid(bar + 1))};
}

QByteArray storedFileType(const FileType& type) {
    return type.description.toUtf8() + '|' + type.masks.toUtf8();
}

} // namespace

QString fileTypeProblem(const QString& description, const QString& masks) {
    const QByteArray stored = storedFileType({description, masks});
    if (!isValidProfileValue(stored))
        return Texts::tr("it holds a NUL or a control character");
    if (stored.size() > 255)
        return Texts::tr("it is longer than 255 bytes");
    if (masks.contains(QLatin1Char('|')))
        return Texts::tr("a mask holds a \"|\"");
    if (description.trimmed().isEmpty())
        return Texts::tr("the description is empty");
    return maskListProblem(masks);
}

QString Settings::fileNameFor(const QString& exePath) {
    // A portable copy carries its settings beside it; every other copy keeps
    // them where the desktop keeps each user's settings, however writable its
    // own directory is (a build tree, a copy under the user's home).
    QString beside = QFileInfo(exePath).absolutePath() + QStringLiteral("/varnolt.INI");
    if (QFileInfo::exists(beside))
        return beside;
    // A relative XDG_CONFIG_HOME is ignored, as every desktop program ignores
    // it: it would name a different folder in each working directory.
    const QString configHome = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    const QString base = configHome.startsWith(QLatin1Char('/'))
                             ? configHome
                             : QDir::homePath() + QStringLiteral("/.config");
    return base + QLatin1Char('/') + settingsFolderName() + QStringLiteral("/varnolt.INI");
}

namespace {
// The problems added to problems from first on, one a line.
void logProblems(const QStringList& problems, qsizetype first) {
    for (qsizetype i = first; i < problems.size(); ++i)
        qCInfo(lcSettings).noquote() << problems[i];
}
} // namespace

MainSettings Settings::readMain(QStringList& problems) const {
    const qsizetype before = problems.size();
    qCDebug(lcSettings).noquote() << "reading" << fileName();
    MainSettings v;
    const IniFile file(m_fileName);
    if (const std::error_code unread = file.readProblem())
        problems << Texts::tr("The settings file %1 cannot be read: %2; the defaults are used")
                        .arg(fileName(), QString::fromStdString(writeFailureReason(unread)));
    std::error_code error;
    v.fileType = file.readInteger16(kFileMask, "Index", kDefaultFileType, error);
    if (error)
        problems << Texts::tr("The setting Index in %1 is out of range; the default is used")
                        .arg(fileName());
    // An index among the user's own types counts from the end of the
    // built-in entries as they were when it was written (BuiltIn): it names
    // the same own type after entries are added. A file without BuiltIn
    // counts the entries as they are now.
    const int builtInNow = static_cast<int>(fileTypeCatalogue().size());
    std::error_code ignored;
    const int builtInThen =
        file.readInteger16(kFileMask, "BuiltIn", static_cast<std::int16_t>(builtInNow), ignored);
    const auto now = [&](int index) {
        return builtInThen > 0 && builtInThen < builtInNow && index >= builtInThen
                   ? index + builtInNow - builtInThen
                   : index;
    };
    if (!error)
        v.fileType = now(v.fileType);
    // A list that is not one is no choice: the one entry of Index stands.
    if (const auto ticked =
            parseTypeList(QString::fromUtf8(file.readString(kFileMask, "Types", QByteArray())));
        ticked && ticked->size() >= 2)
        for (const int index : *ticked)
            v.fileTypes.push_back(now(index));
    v.includeSubdirs = file.readBool(kOptions, "SearchSubdirs", true);
    v.confirmOnDelete = file.readBool(kOptions, "ConfirmOnDelete", true);
    v.matchUnits = file.readBool(kOptions, "MatchDCU", true);
    v.showHints = file.readBool(kOptions, "ShowHints", true);
    // A new user's first clean-up can be undone: with no settings file yet
    // (or one that cannot be read, so nobody can tell what was chosen) Move
    // to Trash starts ticked. A file that exists keeps what it says, and one
    // without the key was written before the key was, when the files went for
    // good: it keeps that meaning.
    const bool newFile = !QFileInfo::exists(m_fileName) || file.readProblem();
    v.useTrash = file.readBool(kOptions, "UseTrash", newFile);
    v.spareTracked = file.readBool(kOptions, "SpareTracked", true);
    // A negative age is any age. One past what the window offers is no
    // choice the window could have made: it says so, and the line stays.
    v.olderThanDays = std::max(0, file.readInteger(kOptions, "OlderThan", 0));
    if (v.olderThanDays > kMaxOlderThanDays) {
        problems << Texts::tr("The setting %1 in %2 is out of range; the default is used")
                        .arg(QStringLiteral("OlderThan"), fileName());
        v.olderThanDays = 0;
        v.keepStoredOlderThan = true;
    }
    // Patterns with a control character are not used (and so never
    // written back, where they would stop every save).
    const QByteArray exclude = file.readString(kOptions, "Exclude", QByteArray());
    if (isValidProfileValue(exclude))
        v.exclude = QString::fromUtf8(exclude);
    else
        problems << Texts::tr("The setting %1 in %2 holds a control character; it is ignored")
                        .arg(QStringLiteral("Exclude"), fileName());
    v.startDirectory = file.readString(kStartLocation, "Directory", QByteArray());
    v.windowGeometry = QByteArray::fromBase64(file.readString(kWindow, "Geometry", QByteArray()));
    v.splitter = QByteArray::fromBase64(file.readString(kWindow, "Splitter", QByteArray()));
    v.folderSplitter =
        QByteArray::fromBase64(file.readString(kWindow, "FolderSplitter", QByteArray()));
    // Only the values written count: a damaged one shows the flat list, as
    // a first start does.
    v.groupByProject =
        parseProfileInteger(file.readString(kWindow, "GroupByProject", QByteArray())) == 1;
    logProblems(problems, before);
    return v;
}

std::vector<FileType> Settings::readFileTypes(QStringList& skipped) const {
    std::vector<FileType> types;
    const std::vector<QByteArray> stored = storedFileTypes(IniFile(m_fileName));
    for (size_t i = 0; i < stored.size(); ++i) {
        const QByteArray& value = stored[i];
        FileType type = splitFileType(value);
        const QString why =
            value.contains('|')
                ? fileTypeProblem(type.description, type.masks)
                : Texts::tr("there is no \"|\" between the description and the masks");
        if (!why.isEmpty()) {
            skipped << QString::fromLatin1(fileTypeKey(static_cast<int>(i) + 1)) +
                           QStringLiteral(": ") + why;
            continue;
        }
        types.push_back(std::move(type));
    }
    logProblems(skipped, 0);
    return types;
}

std::vector<FileType> Settings::readFileTypeEntries() const {
    std::vector<FileType> types;
    for (const QByteArray& value : storedFileTypes(IniFile(m_fileName)))
        types.push_back(splitFileType(value));
    return types;
}

std::vector<FileType> Settings::fileTypes(QStringList& skipped) const {
    std::vector<FileType> types = fileTypeCatalogue();
    for (FileType& own : readFileTypes(skipped))
        types.push_back(std::move(own));
    return types;
}

QString Settings::skippedTypesText(const QStringList& skipped) const {
    return Texts::tr("These file types in the [FileTypes] section of %1 were skipped:")
               .arg(fileName()) +
           QLatin1Char('\n') + skipped.join(QLatin1Char('\n'));
}

PrintSettings Settings::readPrint(QStringList& problems) const {
    PrintSettings v;
    const IniFile file(m_fileName);
    v.headings = file.readBool(kPrint, "Headings", true);
    v.footers = file.readBool(kPrint, "Footers", true);
    // Each margin on its own: one out of range keeps its default, the others
    // are read as usual.
    const auto margin = [&](const char* key, std::int16_t fallback) {
        std::error_code error;
        const std::int16_t value = file.readInteger16(kPrint, key, fallback, error);
        if (error)
            problems << Texts::tr("The setting %1 in %2 is out of range; the default is used")
                            .arg(QLatin1String(key), fileName());
        return value;
    };
    v.leftMargin = margin("LeftMargin", 100);
    v.topMargin = margin("TopMargin", 100);
    v.rightMargin = margin("RightMargin", 100);
    v.bottomMargin = margin("BottomMargin", 50);
    // A folder whose name cannot stand in the file names no folder.
    const QByteArray folder = file.readString(kPrint, "Folder", QByteArray());
    if (isValidProfileValue(folder))
        v.folder = folder;
    return v;
}

QString Settings::refused(std::error_code error) const {
    return Texts::tr("Unable to write to %1: %2")
        .arg(fileName(), QString::fromStdString(writeFailureReason(error)));
}

void Settings::makeFolder() const {
    makeFolders(QFile::encodeName(QFileInfo(fileName()).absolutePath()));
}

QString Settings::writeMain(const MainSettings& values) {
    makeFolder();
    // A directory whose name cannot stand in the file is not kept; the next
    // run starts where it is started.
    const QByteArray dir =
        isValidProfileValue(values.startDirectory) ? values.startDirectory : QByteArray();
    // Nor are folder patterns with a control character (pasted into the
    // field): the keys after them are still written.
    const QByteArray exclude =
        isValidProfileValue(values.exclude.toUtf8()) ? values.exclude.toUtf8() : QByteArray();
    // Set in their order, then written at once: the file is replaced once
    // per save, and the first refusal ends the burst.
    // BuiltIn matters only to an index among the user's own types, and Types
    // only to several ticked together: an empty key is left out, and one
    // left from before goes, so the file reads back as it was saved.
    const int builtIn = static_cast<int>(fileTypeCatalogue().size());
    const bool namesOwnType = values.fileType >= builtIn ||
                              std::any_of(values.fileTypes.begin(), values.fileTypes.end(),
                                          [builtIn](int index) { return index >= builtIn; });
    const QByteArray types = typeListText(values.fileTypes).toUtf8();
    IniFile file(m_fileName);
    std::error_code error;
    if ((error = file.setInteger(kFileMask, "Index", values.fileType)) ||
        (error = namesOwnType ? file.setInteger(kFileMask, "BuiltIn", builtIn)
                              : file.remove(kFileMask, "BuiltIn")) ||
        (error = file.setBool(kOptions, "SearchSubdirs", values.includeSubdirs)) ||
        (error = file.setBool(kOptions, "ConfirmOnDelete", values.confirmOnDelete)) ||
        (error = file.setBool(kOptions, "MatchDCU", values.matchUnits)) ||
        (error = file.setBool(kOptions, "ShowHints", values.showHints)) ||
        (error = file.setBool(kOptions, "UseTrash", values.useTrash)) ||
        (error = file.setBool(kOptions, "SpareTracked", values.spareTracked)) ||
        (error = types.isEmpty() ? file.remove(kFileMask, "Types")
                                 : file.setString(kFileMask, "Types", types)) ||
        (!values.keepStoredOlderThan &&
         (error = file.setInteger(kOptions, "OlderThan", std::max(0, values.olderThanDays)))) ||
        (error = file.setString(kOptions, "Exclude", exclude)) ||
        (error = file.setString(kStartLocation, "Directory", dir)) ||
        (!values.windowGeometry.isEmpty() &&
         (error = file.setString(kWindow, "Geometry", values.windowGeometry.toBase64()))) ||
        (!values.splitter.isEmpty() &&
         (error = file.setString(kWindow, "Splitter", values.splitter.toBase64()))) ||
        (!values.folderSplitter.isEmpty() &&
         (error = file.setString(kWindow, "FolderSplitter", values.folderSplitter.toBase64()))) ||
        (error = file.setBool(kWindow, "GroupByProject", values.groupByProject)) ||
        (error = file.save()))
        return refused(error);
    return QString();
}

QString Settings::writeFileTypes(const std::vector<FileType>& types) {
    // The rules the reader skips entries by are kept here too, whatever the
    // caller checked: an entry written now is one every later start uses.
    if (types.size() > static_cast<size_t>(kMaxOwnFileTypes))
        return Texts::tr("The file types were not saved to %1: there are more than %2")
            .arg(fileName(), QString::number(kMaxOwnFileTypes));
    for (size_t i = 0; i < types.size(); ++i)
        if (const QString why = fileTypeProblem(types[i].description, types[i].masks);
            !why.isEmpty())
            return Texts::tr("The file types were not saved to %1: Type%2: %3")
                .arg(fileName(), QString::number(i + 1), why);
    makeFolder();
    IniFile file(m_fileName);
    std::error_code error;
    for (size_t i = 0; i < types.size() && !error; ++i)
        error = file.setString(kFileTypes, fileTypeKey(static_cast<int>(i) + 1),
                               storedFileType(types[i]));
    // A higher key left behind would be read as one of the new types (or
    // come back when the list grows again).
    for (int n = static_cast<int>(types.size()) + 1; n <= kMaxOwnFileTypes && !error; ++n)
        error = file.remove(kFileTypes, fileTypeKey(n));
    if (error || (error = file.save()))
        return refused(error);
    return QString();
}

QString Settings::writePrint(const PrintSettings& values) {
    makeFolder();
    IniFile file(m_fileName);
    std::error_code error;
    if ((error = file.setInteger(kPrint, "LeftMargin", values.leftMargin)) ||
        (error = file.setInteger(kPrint, "TopMargin", values.topMargin)) ||
        (error = file.setInteger(kPrint, "RightMargin", values.rightMargin)) ||
        (error = file.setInteger(kPrint, "BottomMargin", values.bottomMargin)) ||
        (error = file.setBool(kPrint, "Headings", values.headings)) ||
        (error = file.setBool(kPrint, "Footers", values.footers)) ||
        (!values.folder.isEmpty() && isValidProfileValue(values.folder) &&
         (error = file.setString(kPrint, "Folder", values.folder))) ||
        (error = file.save()))
        return refused(error);
    return QString();
}

} // namespace Varnolt
