// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/catalogue.h"

namespace Varnolt {

// Built once, on the first call, as a function-local static. Each entry pairs a description with
// its masks, separated by ';'.
const std::vector<FileType>& fileTypeCatalogue() {
    static const std::vector<FileType> entries = {
        {QStringLiteral("Delphi unit & backup files 1 (*.dcu,*.~*)"), QStringLiteral("*.dcu;*.~*")},
        {QStringLiteral("Delphi backup files (*.~*)"), QStringLiteral("*.~*")},
        {QStringLiteral("Delphi compiled unit files (*.dcu)"), QStringLiteral("*.dcu")},
        {QStringLiteral("DOS backup files (*.bak)"), QStringLiteral("*.bak")},
        {QStringLiteral("All files (*.*) - for searching only!!"), QStringLiteral("*.*")},
        {QStringLiteral("Editor backup files (*~, *.orig, *.rej)"),
         QStringLiteral("*~;*.orig;*.rej")},
        {QStringLiteral("Object files (*.o, *.obj)"), QStringLiteral("*.o;*.obj")},
        {QStringLiteral("Python bytecode (*.pyc, *.pyo)"), QStringLiteral("*.pyc;*.pyo")},
    };
    return entries;
}

QStringList splitMasks(const QString& masks) {
    // Empty parts are kept: "*.o;;*.obj" yields three masks, the middle one empty, which
    // maskListProblem reports.
    return masks.split(QLatin1Char(';'));
}

MaskSet maskSetOf(const QString& masks) {
    std::vector<std::string> list;
    for (const QString& m : splitMasks(masks))
        list.push_back(m.toUtf8().toStdString());
    return MaskSet(list);
}

QString maskListProblem(const QString& masks) {
    const QStringList list = splitMasks(masks);
    // An empty input splits into one empty mask, so "" is reported here too. Returns an empty
    // QString when the list is fine.
    if (list.contains(QString()))
        return QStringLiteral("a mask is empty");
    for (const QString& m : list)
        if (m.contains(QLatin1Char('/')))
            return QStringLiteral("a mask contains \"/\"");
    return QString();
}

bool buildListAllowed(const QString& masks) {
    // A plain substring test, so any mask that contains "*.*" refuses the list.
    if (masks.contains(QStringLiteral("*.*")))
        return false;
    // A mask without a dot is matched against the whole name, so "*" (or
    // "?*": names are never empty) lists every file just as "*.*" does.
    for (const QString& m : splitMasks(masks)) {
        QString rest = m;
        rest.remove(QLatin1Char('*'));
        // With the stars removed, "**" leaves "" and "?*" leaves "?", so both are refused. "?"
        // alone has no star and is allowed, and "*.bak" leaves ".bak" and stays allowed.
        if (m.contains(QLatin1Char('*')) && (rest.isEmpty() || rest == QLatin1String("?")))
            return false;
    }
    return true;
}

// Only a to z are raised to upper case; every other character passes through unchanged.
static QString UpperAscii(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

bool showsMatchOption(const QString& description) {
    // Any case matches. Of the catalogue's entries, only the first and third descriptions contain
    // ".dcu".
    return UpperAscii(description).contains(QStringLiteral(".DCU"));
}

} // namespace Varnolt
