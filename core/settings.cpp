// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Varnolt {

namespace {

const QByteArray kFileMask = "FileMask";
const QByteArray kOptions = "Options";
const QByteArray kStartLocation = "StartLocation";
const QByteArray kPrint = "Print";

} // namespace

QString Settings::fileNameFor(const QString& ExePath) {
    const QFileInfo exe(ExePath);
    QString name = exe.fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    const QString beside = exe.absolutePath() + QLatin1Char('/') + name + QStringLiteral(".INI");
    if (QFileInfo::exists(beside) || QFileInfo(exe.absolutePath()).isWritable())
        return beside;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config);
    return config + QStringLiteral("/varnolt.INI");
}

MainSettings Settings::readMain(QStringList& Problems) const {
    MainSettings v;
    std::error_code error;
    v.fileType = m_file.readInteger16(kFileMask, "Index", 0, error);
    if (error)
        Problems << QStringLiteral("The setting Index in %1 is out of range; the default is used")
                        .arg(fileName());
    v.includeSubdirs = m_file.readBool(kOptions, "SearchSubdirs", true);
    v.confirmOnDelete = m_file.readBool(kOptions, "ConfirmOnDelete", true);
    v.matchUnits = m_file.readBool(kOptions, "MatchDCU", true);
    v.showHints = m_file.readBool(kOptions, "ShowHints", true);
    v.startDirectory = m_file.readString(kStartLocation, "Directory", QByteArray());
    return v;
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
    if ((error = m_file.writeInteger(kFileMask, "Index", Values.fileType)) ||
        (error = m_file.writeBool(kOptions, "SearchSubdirs", Values.includeSubdirs)) ||
        (error = m_file.writeBool(kOptions, "ConfirmOnDelete", Values.confirmOnDelete)) ||
        (error = m_file.writeBool(kOptions, "MatchDCU", Values.matchUnits)) ||
        (error = m_file.writeBool(kOptions, "ShowHints", Values.showHints)) ||
        (error = m_file.writeString(kStartLocation, "Directory", dir)))
        return refused(error);
    return QString();
}

QString Settings::writePrint(const PrintSettings& Values) {
    std::error_code error;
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
