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
         {10, 11, 12, 13, 15, 16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28}},
        // What MSBuild writes beside a project file (the .NET SDK's
        // BaseOutputPath and BaseIntermediateOutputPath).
        {QT_TRANSLATE_NOOP("Texts", ".NET build output (bin, obj beside *.csproj, *.fsproj, "
                                    "*.vbproj)"),
         QStringLiteral("bin/@*.csproj;obj/@*.csproj;bin/@*.fsproj;obj/@*.fsproj;bin/@*.vbproj;"
                        "obj/@*.vbproj")},
        // Unity's manual, "Project folder structure": a project is the
        // folder holding Assets/ and ProjectSettings/; Library, Temp, obj
        // and Logs are made again when the editor opens it. Build(s),
        // UserSettings, MemoryCaptures and Recordings hold the user's own
        // builds, preferences and captures and stay.
        // Unreal Engine's "Directory structure" page: Intermediate and
        // DerivedDataCache are made again; Binaries only where Source/
        // rebuilds it (a plug-in's Binaries may come without sources and
        // stays); Saved holds autosaves, the editor's settings and saved
        // games and stays, as Content and Config do.
        // Godot's "Project organization": .godot (4) and .import (3) hold
        // the imported resources, made again from the project's files.
        {QT_TRANSLATE_NOOP("Texts", "Game engine caches (Unity Library, Unreal Intermediate, "
                                    "Godot .godot)"),
         QStringLiteral("Library/@Assets/@ProjectSettings/;Temp/@Assets/@ProjectSettings/;"
                        "Obj/@Assets/@ProjectSettings/;Logs/@Assets/@ProjectSettings/;"
                        "Intermediate/@*.uproject;DerivedDataCache/@*.uproject;"
                        "Binaries/@Source/@*.uproject;Intermediate/@*.uplugin;"
                        ".godot/@project.godot;.import/@project.godot")},
        // sbt builds into target/ beside build.sbt and, for the build
        // itself, into project/target beside project/build.properties;
        // Bloop and Metals keep their caches beside build.sbt. Leiningen
        // builds into target/ beside project.clj, the Clojure CLI caches
        // class paths in .cpcache beside deps.edn, Kotlin's Gradle plug-in
        // keeps .kotlin beside the build files, and the Android plug-in
        // builds native code in .cxx.
        {QT_TRANSLATE_NOOP("Texts", "JVM build output (sbt, Leiningen, Clojure, Kotlin, Android)"),
         QStringLiteral("target/@build.sbt;target/@build.properties;.bloop/@build.sbt;"
                        ".metals/@build.sbt;target/@project.clj;.cpcache/@deps.edn;"
                        ".kotlin/@build.gradle.kts;.kotlin/@settings.gradle.kts;"
                        ".kotlin/@build.gradle;.kotlin/@settings.gradle;.cxx/@build.gradle;"
                        ".cxx/@build.gradle.kts")},
        // Each framework's own build folder beside the package.json of the
        // app it builds.
        {QT_TRANSLATE_NOOP("Texts", "JavaScript framework caches (.nuxt, .svelte-kit, .angular, "
                                    ".turbo, ... beside package.json)"),
         QStringLiteral(".nuxt/@package.json;.output/@package.json;.svelte-kit/@package.json;"
                        ".angular/@package.json;.turbo/@package.json;.docusaurus/@package.json;"
                        ".astro/@package.json;.expo/@package.json;.vinxi/@package.json;"
                        ".react-router/@package.json;storybook-static/@package.json")},
        // cabal's dist-newstyle, Stack's .stack-work (beside stack.yaml,
        // and in each package of the project), dune's, rebar3's and Mix's
        // _build, Mix's deps and ElixirLS's cache, Elm's elm-stuff.
        {QT_TRANSLATE_NOOP("Texts", "Functional languages' build output (Haskell, OCaml, "
                                    "Erlang, Elixir, Elm)"),
         QStringLiteral("dist-newstyle/@*.cabal;dist-newstyle/@cabal.project;"
                        ".stack-work/@stack.yaml;.stack-work/@package.yaml;.stack-work/@*.cabal;"
                        "_build/@dune-project;_build/@rebar.config;_build/@mix.exs;deps/@mix.exs;"
                        ".elixir_ls/@mix.exs;elm-stuff/@elm.json")},
        // Composer installs into vendor/ beside composer.json; a vendor/
        // checked in is Git's to keep (Spare Files Under Version Control).
        {QT_TRANSLATE_NOOP("Texts", "PHP packages (vendor beside composer.json)"),
         QStringLiteral("vendor/@composer.json")},
        // SwiftPM's .build beside Package.swift and CocoaPods' Pods beside
        // its Podfile; Dart's and Flutter's .dart_tool and build beside
        // pubspec.yaml; Zig's caches and zig-out beside build.zig.
        {QT_TRANSLATE_NOOP("Texts",
                           "Swift, Dart and Zig build output (.build, Pods, .dart_tool, zig-out)"),
         QStringLiteral(".build/@Package.swift;Pods/@Podfile;.dart_tool/@pubspec.yaml;"
                        "build/@pubspec.yaml;zig-cache/@build.zig;.zig-cache/@build.zig;"
                        "zig-out/@build.zig")},
        // A virtual environment is the folder holding pyvenv.cfg, whatever
        // its name; one made in a project's own folder (python -m venv .)
        // is that project, and its sources or project files keep it.
        // Pixi keeps its environments in .pixi beside pixi.toml, Jupyter
        // its checkpoints in .ipynb_checkpoints.
        {QT_TRANSLATE_NOOP("Texts", "Python environments (virtual environments, .pixi, "
                                    ".ipynb_checkpoints)"),
         QStringLiteral("*/%pyvenv.cfg%!*.py%!*.toml%!setup.cfg%!*.txt%!*.md%!*.rst%!*.ipynb;"
                        ".*/%pyvenv.cfg%!*.py%!*.toml%!setup.cfg%!*.txt%!*.md%!*.rst%!*.ipynb;"
                        ".pixi/@pixi.toml;.ipynb_checkpoints/")},
        // terraform init makes .terraform again (providers, modules, the
        // backend's settings; a workspace chosen falls back to default),
        // Terragrunt its cache, Serverless, the AWS CDK and SAM their
        // packages.
        {QT_TRANSLATE_NOOP("Texts", "Infrastructure tools' caches (.terraform, "
                                    ".terragrunt-cache, .serverless, cdk.out, .aws-sam)"),
         QStringLiteral(".terraform/@*.tf;.terragrunt-cache/@terragrunt.hcl;"
                        ".serverless/@serverless.yml;.serverless/@serverless.yaml;"
                        "cdk.out/@cdk.json;.aws-sam/@samconfig.toml;.aws-sam/@template.yaml;"
                        ".aws-sam/@template.yml")},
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
    // The kinds Project artefacts gathers that came later follow the first
    // ones, JavaScript's frameworks after its build output.
    static const std::vector<int> builtIn = {5,  6,  7,  8,  9,  kProjectArtefacts,
                                             10, 11, 12, 15, 13, 16,
                                             17, 18, 23, 27, 25, 22,
                                             20, 26, 24, 21, 28, 14,
                                             0,  1,  2,  3,  4};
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
