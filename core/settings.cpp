// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace Varnolt {

namespace {

const QByteArray kFileMask = "FileMask";
const QByteArray kOptions = "Options";
const QByteArray kStartLocation = "StartLocation";
const QByteArray kWindow = "Window";
const QByteArray kPrint = "Print";

} // namespace

QString Settings::fileNameFor(const QString& ExePath) {
    const QFileInfo exe(ExePath);
    QString name = exe.fileName();
    // The name is cut at its first dot: "/opt/v/varnolt.bin.x" gives "/opt/v/varnolt.INI".
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    const QString beside = exe.absolutePath() + QLatin1Char('/') + name + QStringLiteral(".INI");
    // An existing file beside the executable wins even when read-only; only when there is none and
    // its directory cannot be written does the configuration directory take over.
    if (QFileInfo::exists(beside) || QFileInfo(exe.absolutePath()).isWritable())
        return beside;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // The configuration directory is made here so that a later write to the file does not fail for
    // want of it; a failure to make it is not reported.
    QDir().mkpath(config);
    return config + QStringLiteral("/varnolt.INI");
}

MainSettings Settings::readMain(QStringList& Problems) const {
    MainSettings v;
    std::error_code error;
    v.fileType = m_file.readInteger16(kFileMask, "Index", kDefaultFileType, error);
    // Only Index is range-checked; the other values fall back to their defaults without a message.
    if (error)
        Problems << QStringLiteral("The setting Index in %1 is out of range; the default is used")
                        .arg(fileName());
    v.includeSubdirs = m_file.readBool(kOptions, "SearchSubdirs", true);
    v.confirmOnDelete = m_file.readBool(kOptions, "ConfirmOnDelete", true);
    v.matchUnits = m_file.readBool(kOptions, "MatchDCU", true);
    v.showHints = m_file.readBool(kOptions, "ShowHints", true);
    v.useTrash = m_file.readBool(kOptions, "UseTrash", false);
    v.exclude = QString::fromUtf8(m_file.readString(kOptions, "Exclude", QByteArray()));
    v.startDirectory = m_file.readString(kStartLocation, "Directory", QByteArray());
    // The geometry is kept as base64 text, as writeMain writes it, and decoded back to raw bytes
    // here.
    v.windowGeometry = QByteArray::fromBase64(m_file.readString(kWindow, "Geometry", QByteArray()));
    return v;
}

std::vector<FileType> Settings::readFileTypes(QStringList& Skipped) const {
    std::vector<FileType> types;
    // At most 100 own types are read, from Type1 upward, and reading stops at the first missing
    // key: with Type1, Type2 and Type4 present, only two are read.
    for (int n = 1; n <= 100; ++n) {
        const QByteArray key = "Type" + QByteArray::number(n);
        // The default begins with a NUL, the character the check below rejects, so an empty stored
        // value is not taken for a missing key.
        const QByteArray none = QByteArray(1, '\0') + "none";
        const QByteArray value = m_file.readString("FileTypes", key, none);
        if (value == none)
            break;
        // A description may hold "|"; masks never do.
        const qsizetype bar = value.lastIndexOf('|');
        QString why;
        // The checks run in order and only the first failure is given, so an empty description
        // with bad masks reports the description.
        if (!isValidProfileValue(value))
            why = QStringLiteral("it holds a NUL or a control character");
        else if (value.size() > 255)
            why = QStringLiteral("it is longer than 255 bytes");
        else if (bar < 0)
            why = QStringLiteral("there is no \"|\" between the description and the masks");
        else if (value.left(bar).trimmed().isEmpty())
            why = QStringLiteral("the description is empty");
        else
            why = maskListProblem(QString::fromUtf8(value.mid(bar + 1)));
        if (!why.isEmpty()) {
            // Each skipped entry becomes a line such as "Type4: the description is empty", later
            // joined by skippedTypesText.
            Skipped << QString::fromLatin1(key) + QStringLiteral(": ") + why;
            continue;
        }
        // The description is everything before the last "|" and the masks everything after: "C |
        // sources|*.c" gives "C | sources" and "*.c".
        types.push_back(
            {QString::fromUtf8(value.left(bar)), QString::fromUtf8(value.mid(bar + 1))});
    }
    return types;
}

std::vector<FileType> Settings::fileTypes(QStringList& Skipped) const {
    // Built-in types come first, so the own types' indices start at the catalogue's size, the
    // numbering selectionAfterSave relies on.
    std::vector<FileType> types = fileTypeCatalogue();
    for (FileType& own : readFileTypes(Skipped))
        types.push_back(std::move(own));
    return types;
}

QString Settings::skippedTypesText(const QStringList& Skipped) const {
    return QStringLiteral("These file types in the [FileTypes] section of %1 were skipped:\n")
               .arg(fileName()) +
           Skipped.join(QLatin1Char('\n'));
}

PrintSettings Settings::readPrint(QStringList& Problems) const {
    PrintSettings v;
    v.headings = m_file.readBool(kPrint, "Headings", true);
    v.footers = m_file.readBool(kPrint, "Footers", true);
    // Each margin on its own: one out of range keeps its default, the others
    // are read as usual.
    const auto margin = [&](const char* Key, std::int16_t Default) {
        std::error_code error;
        const std::int16_t value = m_file.readInteger16(kPrint, Key, Default, error);
        if (error)
            Problems << QStringLiteral("The setting %1 in %2 is out of range; the default is used")
                            .arg(QLatin1String(Key), fileName());
        return value;
    };
    v.leftMargin = margin("LeftMargin", 100);
    v.topMargin = margin("TopMargin", 100);
    v.rightMargin = margin("RightMargin", 100);
    v.bottomMargin = margin("BottomMargin", 50);
    return v;
}

QString Settings::refused(std::error_code Error) const {
    return QStringLiteral("Unable to write to ") + fileName() + QStringLiteral(": ") +
           QString::fromStdString(writeFailureReason(Error));
}

QString Settings::writeMain(const MainSettings& Values) {
    // A directory whose name cannot stand in the file is not kept; the next
    // run starts where it is started.
    const QByteArray dir =
        isValidProfileValue(Values.startDirectory) ? Values.startDirectory : QByteArray();
    // Written one after the other: the first refusal ends the burst.
    std::error_code error;
    // Each assignment inside the || chain stores the write's error, which converts to true when
    // set, so evaluation stops at the first failure and error still holds it for the message.
    if ((error = m_file.writeInteger(kFileMask, "Index", Values.fileType)) ||
        (error = m_file.writeBool(kOptions, "SearchSubdirs", Values.includeSubdirs)) ||
        (error = m_file.writeBool(kOptions, "ConfirmOnDelete", Values.confirmOnDelete)) ||
        (error = m_file.writeBool(kOptions, "MatchDCU", Values.matchUnits)) ||
        (error = m_file.writeBool(kOptions, "ShowHints", Values.showHints)) ||
        (error = m_file.writeBool(kOptions, "UseTrash", Values.useTrash)) ||
        (error = m_file.writeString(kOptions, "Exclude", Values.exclude.toUtf8())) ||
        (error = m_file.writeString(kStartLocation, "Directory", dir)) ||
        (!Values.windowGeometry.isEmpty() &&
         (error = m_file.writeString(kWindow, "Geometry", Values.windowGeometry.toBase64()))))
        return refused(error);
    return QString();
}

QString Settings::writePrint(const PrintSettings& Values) {
    std::error_code error;
    // Margins are written before the two switches; a refusal partway leaves the later values as
    // they were in the file.
    if ((error = m_file.writeInteger(kPrint, "LeftMargin", Values.leftMargin)) ||
        (error = m_file.writeInteger(kPrint, "TopMargin", Values.topMargin)) ||
        (error = m_file.writeInteger(kPrint, "RightMargin", Values.rightMargin)) ||
        (error = m_file.writeInteger(kPrint, "BottomMargin", Values.bottomMargin)) ||
        (error = m_file.writeBool(kPrint, "Headings", Values.headings)) ||
        (error = m_file.writeBool(kPrint, "Footers", Values.footers)))
        return refused(error);
    return QString();
}

} // namespace Varnolt
