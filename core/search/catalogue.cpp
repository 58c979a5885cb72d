// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/catalogue.h"
#include "texts.h"

#include <algorithm>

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
        // A folder holding CMakeCache.txt is a build tree; one that also
        // holds CMakeLists.txt is the sources configured in place.
        {QT_TRANSLATE_NOOP("Texts", "CMake build folders (holding CMakeCache.txt)"),
         QStringLiteral("*/%CMakeCache.txt%!CMakeLists.txt")},
        {QT_TRANSLATE_NOOP("Texts", "Gradle build output (build, .gradle beside build.gradle)"),
         QStringLiteral("build/@build.gradle;build/@build.gradle.kts;.gradle/@build.gradle;"
                        ".gradle/@build.gradle.kts;.gradle/@settings.gradle;"
                        ".gradle/@settings.gradle.kts")},
        {QT_TRANSLATE_NOOP("Texts", "Python tooling (.tox, .nox, *.egg-info)"),
         QStringLiteral(".tox/;.nox/;*.egg-info/")},
        {QT_TRANSLATE_NOOP(
             "Texts", "JavaScript build output (.next, .parcel-cache, dist beside package.json)"),
         QStringLiteral(".next/@package.json;.parcel-cache/@package.json;dist/@package.json")},
        {QT_TRANSLATE_NOOP("Texts", "Project artefacts (all build and package folders)"),
         QString(),
         false,
         {10, 11, 12, 13, 15, 16, 17, 18}},
    };
    std::vector<FileType> out = entries;
    for (FileType& type : out) {
        type.description = Texts::tr(type.description.toUtf8().constData());
        QStringList masks;
        for (const int gathered : type.gathers)
            masks << out.at(static_cast<size_t>(gathered)).masks;
        if (!type.gathers.empty())
            type.masks = masks.join(QLatin1Char(';'));
    }
    return out;
}

std::vector<int> fileTypeOrder(int count) {
    static const std::vector<int> builtIn = {
        5, 6, 7, 8, 9, kProjectArtefacts, 10, 11, 12, 15, 13, 16, 17, 18, 14, 0, 1, 2, 3, 4};
    std::vector<int> order;
    for (const int index : builtIn)
        if (index < count)
            order.push_back(index);
    for (int own = static_cast<int>(builtIn.size()); own < count; ++own)
        order.push_back(own);
    return order;
}

QString shortTypeName(const QString& description) {
    const qsizetype open = description.indexOf(QStringLiteral(" ("));
    return open > 0 ? description.left(open) : description;
}

std::vector<int> expandTypes(const std::vector<FileType>& types, const std::vector<int>& chosen) {
    std::vector<int> out;
    const auto add = [&](int index) {
        if (index >= 0 && index < static_cast<int>(types.size()) &&
            std::find(out.begin(), out.end(), index) == out.end())
            out.push_back(index);
    };
    for (const int index : chosen) {
        if (index < 0 || index >= static_cast<int>(types.size()))
            continue;
        const FileType& type = types[static_cast<size_t>(index)];
        if (type.gathers.empty())
            add(index);
        for (const int gathered : type.gathers)
            add(gathered);
    }
    return out;
}

QString typeChoiceProblem(const std::vector<FileType>& types, const std::vector<int>& chosen) {
    const std::vector<int> expanded = expandTypes(types, chosen);
    if (expanded.size() > 1)
        for (const int index : expanded)
            if (types[static_cast<size_t>(index)].gitIgnored)
                return Texts::tr("\"%1\" lists by itself and cannot be combined with other types")
                    .arg(types[static_cast<size_t>(index)].description);
    return QString();
}

std::optional<std::vector<int>> parseTypeList(const QString& text) {
    std::vector<int> out;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int value = piece.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        out.push_back(value);
    }
    return out;
}

QString typeListText(const std::vector<int>& types) {
    QStringList pieces;
    for (const int index : types)
        pieces << QString::number(index);
    return pieces.join(QLatin1Char(','));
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
