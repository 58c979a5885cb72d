/*
 * Holds the fixed list of file types offered to the user, and the small rules drawn from one
 * entry: splitting its masks, refusing Build List, and showing the Match box.
 */
#include "app/catalogue.h"

namespace app {

const std::vector<TFileMaskTextObject>& FileTypeCatalogue() {
    // A function-local static is built once on the first call, so the returned reference stays
    // valid.
    static const std::vector<TFileMaskTextObject> entries = {
        {QStringLiteral("Delphi unit & backup files 1 (*.dcu,*.~*)"), QStringLiteral("*.dcu;*.~*")},
        {QStringLiteral("Delphi backup files (*.~*)"), QStringLiteral("*.~*")},
        {QStringLiteral("Delphi compiled unit files (*.dcu)"), QStringLiteral("*.dcu")},
        {QStringLiteral("DOS backup files (*.bak)"), QStringLiteral("*.bak")},
        {QStringLiteral("All files (*.*) - for searching only!!"), QStringLiteral("*.*")},
    };
    return entries;
}

QStringList SplitMasks(const QString& MaskList) {
    return MaskList.split(QLatin1Char(';'));
}

bool BuildListAllowed(const QString& MaskList) {
    // This is a substring test, so "*.dcu;*.*" is refused too.
    return !MaskList.contains(QStringLiteral("*.*"));
}

// Only a to z are shifted; any other character, accented letters included, is left as it is.
static QString UpperAscii(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

bool ShowsMatchCheckBox(const QString& Description) {
    // "Delphi compiled unit files (*.dcu)" contains ".DCU" once uppercased; "DOS backup files
    // (*.bak)" does not.
    return UpperAscii(Description).contains(QStringLiteral(".DCU"));
}

} // namespace app
