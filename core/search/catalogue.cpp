// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/catalogue.h"
#include "texts.h"

namespace Varnolt {

std::vector<FileType> fileTypeCatalogue() {
    // The descriptions are put in the user's language on every call, so
    // that a translation loaded (or changed) at any time is used.
    static const std::vector<FileType> entries = {
        {QT_TRANSLATE_NOOP("Texts", "Delphi unit & backup files 1 (*.dcu,*.~*)"),
         QStringLiteral("*.dcu;*.~*")},
        {QT_TRANSLATE_NOOP("Texts", "Delphi backup files (*.~*)"), QStringLiteral("*.~*")},
        {QT_TRANSLATE_NOOP("Texts", "Delphi compiled unit files (*.dcu)"), QStringLiteral("*.dcu")},
        {QT_TRANSLATE_NOOP("Texts", "DOS backup files (*.bak)"), QStringLiteral("*.bak")},
        {QT_TRANSLATE_NOOP("Texts", "All files (*.*) - for searching only!!"),
         QStringLiteral("*.*")},
        {QT_TRANSLATE_NOOP("Texts", "Editor backup files (*~, *.orig, *.rej)"),
         QStringLiteral("*~;*.orig;*.rej")},
        {QT_TRANSLATE_NOOP("Texts", "Object files (*.o, *.obj)"), QStringLiteral("*.o;*.obj")},
        {QT_TRANSLATE_NOOP("Texts", "Python bytecode (*.pyc, *.pyo)"),
         QStringLiteral("*.pyc;*.pyo")},
        {QT_TRANSLATE_NOOP("Texts", "Editor swap and lock files (.*.swp, .#*, #*#)"),
         QStringLiteral(".*.sw?;.#*;#*#")},
        {QT_TRANSLATE_NOOP("Texts", "Desktop litter (.DS_Store, Thumbs.db, ._*)"),
         QStringLiteral(".DS_Store;Thumbs.db;desktop.ini;._*")},
        {QT_TRANSLATE_NOOP("Texts",
                           "Python caches (__pycache__, .pytest_cache, .mypy_cache, .ruff_cache)"),
         QStringLiteral("__pycache__/;.pytest_cache/;.mypy_cache/;.ruff_cache/")},
        {QT_TRANSLATE_NOOP("Texts", "Node modules (node_modules beside package.json)"),
         QStringLiteral("node_modules/@package.json")},
        {QT_TRANSLATE_NOOP("Texts", "Build output of Cargo and Maven (target)"),
         QStringLiteral("target/@Cargo.toml;target/@pom.xml")},
        {QT_TRANSLATE_NOOP("Texts", "CMake in-source builds (build, CMakeFiles)"),
         QStringLiteral("CMakeFiles/@CMakeCache.txt")},
        {QT_TRANSLATE_NOOP("Texts", "Files Git ignores (build output)"), QString(), true},
    };
    std::vector<FileType> out = entries;
    for (FileType& type : out)
        type.description = Texts::tr(type.description.toUtf8().constData());
    return out;
}

QStringList splitMasks(const QString& masks) {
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
    if (list.contains(QString()))
        return Texts::tr("a mask is empty");
    for (const QString& m : list) {
        const std::string why = maskProblem(m.toUtf8().toStdString());
        if (!why.empty())
            return Texts::tr("the mask \"%1\" cannot be used: %2")
                .arg(m, QString::fromStdString(why));
    }
    return QString();
}

QStringList excludePatterns(const QString& list) {
    QStringList out;
    for (const QString& piece : splitMasks(list)) {
        QString pattern = piece.trimmed();
        if (pattern.endsWith(QLatin1Char('/')))
            pattern.chop(1);
        if (!pattern.isEmpty())
            out << pattern;
    }
    return out;
}

QString excludeProblem(const QString& pattern) {
    std::string why;
    if (Glob::parse(pattern.toUtf8().toStdString(), why))
        return QString();
    return Texts::tr("the folder pattern \"%1\" cannot be used: %2")
        .arg(pattern, QString::fromStdString(why));
}

bool buildListAllowed(const QString& masks) {
    return !maskSetOf(masks).matchesEverything();
}

bool isDirectoryType(const QString& masks) {
    return maskSetOf(masks).hasDirectoryMasks();
}

static QString upperAscii(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

bool showsMatchOption(const FileType& type) {
    return upperAscii(type.description).contains(QStringLiteral(".DCU"));
}

} // namespace Varnolt
