// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "translations.h"

#include "deletion/filedeleter.h"
#include "displayname.h"
#include "errors.h"
#include "filesystem.h"
#include "list/cleanupsession.h"
#include "list/entryjson.h"
#include "list/runwording.h"
#include "programinfo.h"
#include "search/catalogue.h"
#include "search/filemask.h"
#include "settings/settings.h"
#include "texts.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Varnolt {

namespace {

const char* const kUsage = QT_TRANSLATE_NOOP(
    "Texts", "Usage: varnolt [DIR]\n"
             "       varnolt --list [OPTIONS] [DIR]\n"
             "       varnolt --delete [OPTIONS] --yes [DIR]\n"
             "       varnolt --undo [--yes]\n"
             "\n"
             "Without --list or --delete, opens the window (at DIR, when given).\n"
             "--list and --delete without DIR work on the current directory.\n"
             "\n"
             "  --list          print the files Build List would list, one path a line\n"
             "  --delete        list, then delete the listed files as Delete All does\n"
             "  --yes           really delete; without it --delete deletes nothing\n"
             "  --undo          put back what the last clean-up moved to the trash, after\n"
             "                  a question on the terminal (none with --yes); status 1\n"
             "                  when anything could not be put back\n"
             "  -0, --null      end each path with a NUL instead of a line feed\n"
             "  --json          print each entry as a JSON object on a line of its own:\n"
             "                  path, kind (file or folder), type, size, files, newest\n"
             "                  (seconds since 1970) and project (null for none)\n"
             "  --type N,M      the file types numbered below, one or several\n"
             "  --mask 'M1;M2'  these masks instead of a file type\n"
             "  --older-than DAYS\n"
             "                  only entries last changed more than DAYS days ago (a\n"
             "                  folder's newest file counts); 0, the default, lists any age\n"
             "  --subdirs       search the directories below DIR too (the default)\n"
             "  --no-subdirs    search DIR itself only\n"
             "  --match         keep compiled units (.dcu) without their source (.pas)\n"
             "                  (the default)\n"
             "  --no-match      do not\n"
             "  --trash         move the files to the desktop's trash\n"
             "  --no-trash      delete them (the default)\n"
             "  --spare-tracked never list files that version control tracks (the default)\n"
             "  --no-spare-tracked\n"
             "                  list them like any other\n"
             "  --exclude PAT   never enter folders whose name matches the shell pattern\n"
             "                  PAT (repeatable; none by default)\n"
             "  --no-exclude    with --saved-settings: drop the stored Skip folders\n"
             "  --saved-settings\n"
             "                  take what the options above leave open from the window's\n"
             "                  settings: its file type, subfolders, Match, Move to Trash,\n"
             "                  version control sparing, age and Skip folders\n"
             "  --allow-most    let --delete --yes take a list that holds most of what the\n"
             "                  search met (more than half of its entries, and 100 or\n"
             "                  more); without it such a list is refused\n"
             "  --verbose       name on standard error the filters in force, and each\n"
             "                  entry left out to keep what it holds (version control\n"
             "                  sparing, a CMake folder that may hold sources), with why\n"
             "  -h, --help      show this text\n"
             "  --version       show the version\n"
             "\n"
             "The window also takes Qt's standard options (-style NAME, -platform NAME,\n"
             "-stylesheet FILE, -reverse, ...); the other modes ignore them.\n"
             "\n"
             "Without --saved-settings, --list and --delete never take the window's\n"
             "choices: --type or --mask must be given, and the defaults are fixed, as\n"
             "marked above. The settings file is read for the user's own types\n"
             "(numbered after the built-in ones) when --type names one; these modes\n"
             "never write it. The dry run (--delete without --yes) names the filters\n"
             "in force too.\n"
             "\n"
             "Masks are shell patterns on whole names, letter case ignored:\n"
             "* ? [a-z] [!a-z]; only a mask starting with \".\" matches hidden names.\n"
             "A mask ending in \"/\" lists directories whole (\"__pycache__/\"),\n"
             "\"target/@Cargo.toml\" only beside such a file,\n"
             "\"Library/@Assets/@ProjectSettings/\" only beside both folders,\n"
             "\"*/%CMakeCache.txt\" only holding one, and\n"
             "\"*/%CMakeCache.txt%!CMakeLists.txt\" only holding the first and not the\n"
             "second (each further %! rules out one more). A folder taken for its\n"
             "CMakeCache.txt goes only where that cache names it as the build folder of\n"
             "sources elsewhere and nothing in it is older than its CMakeFiles folder;\n"
             "any other is spared. Masks that match every name (*.*, *) can only be\n"
             "browsed.\n");

// A translated text with %1, %2, ... filled in by raw bytes (paths as they
// are, whatever their encoding), in the terminal's encoding.
std::string fill(const QString& format, std::initializer_list<std::string> args) {
    const std::string text = format.toLocal8Bit().toStdString();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' &&
            text[i + 1] < char('1' + args.size())) {
            out += args.begin()[text[i + 1] - '1'];
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}
std::string local(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

// Qt's own options, as QGuiApplication, QApplication and the X11 platform
// take them, with one dash or two. The window passes them on to Qt as every
// Qt program does; the modes without a window ignore them, so that an alias
// that adds one (varnolt -style Fusion) leaves the command line working and
// needing no display.
struct QtOption {
    const char* name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowtitle", true},
    {"qwindowicon", true},     {"geometry", true},
    {"title", true},           {"icon", true},
    {"display", true},         {"name", true},
    {"visual", true},          {"session", true},
    {"style", true},           {"stylesheet", true},
    {"reverse", false},        {"testability", false},
    {"widgetcount", false},    {"nograb", false},
    {"dograb", false},
};

// The Qt option arg names, or none. Its value is the next argument, or
// follows "=" where Qt takes that form.
const QtOption* qtOption(const QByteArray& arg, bool& valueInside) {
    QByteArray name = arg.mid(arg.startsWith("--") ? 2 : 1);
    valueInside = false;
    if (name.startsWith("qmljsdebugger=")) {
        static constexpr QtOption kDebugger{"qmljsdebugger", true};
        valueInside = true;
        return &kDebugger;
    }
    const qsizetype eq = name.indexOf('=');
    if (eq >= 0 && (name.startsWith("style=") || name.startsWith("stylesheet="))) {
        name.truncate(eq);
        valueInside = true;
    }
    for (const QtOption& o : kQtOptions)
        if (name == o.name)
            return &o;
    return nullptr;
}

struct Options {
    bool help = false, version = false, list = false, remove = false, yes = false, undo = false;
    bool null = false, json = false, verbose = false;
    std::optional<bool> subdirs, match, trash, spareTracked;
    std::optional<QByteArray> type, mask, olderThan;
    std::vector<QByteArray> exclude;
    bool noExclude = false;
    // What no option gives comes from the window's stored choices instead of
    // the fixed defaults.
    bool savedSettings = false;
    // A deletion that takes most of what the search met may go.
    bool allowMost = false;
    std::optional<QByteArray> dir;
};

// A whole number written in decimal digits alone (no sign, no blank), or
// nothing; one beyond what an int holds is the largest it holds, which
// means as much for a count of days or a type that does not exist.
std::optional<int> wholeNumber(const QByteArray& text) {
    if (text.isEmpty())
        return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = std::min<long long>(value * 10 + (c - '0'), std::numeric_limits<int>::max());
    }
    return static_cast<int>(value);
}

int badUse(const std::string& why) {
    std::fprintf(stderr, "varnolt: %s\n%s\n", why.c_str(),
                 local(Texts::tr("Try 'varnolt --help' for more information.")).c_str());
    return 2;
}

void warn(const QString& text) {
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        std::fprintf(stderr, "varnolt: %s\n", local(Texts::tr("warning: %1").arg(line)).c_str());
}

// Why arguments are refused: a text to translate once the program's
// translation is loaded, and the argument it names (raw bytes).
struct Refusal {
    const char* text;
    std::string argument;
    std::string say() const { return fill(Texts::tr(text), {argument}); }
};

// Parses the arguments as raw bytes; the reason for refusing them, or
// nothing.
std::optional<Refusal> parse(int argc, char** argv, Options& o) {
    bool onlyDir = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        bool valueInside = false;
        const auto value = [&](std::optional<QByteArray>& into) -> std::optional<Refusal> {
            const qsizetype eq = a.indexOf('=');
            if (eq >= 0)
                into = a.mid(eq + 1);
            else if (i + 1 < argc)
                into = QByteArray(argv[++i]);
            else
                return Refusal{QT_TRANSLATE_NOOP("Texts", "option %1 needs a value"),
                               a.toStdString()};
            return std::nullopt;
        };
        if (onlyDir || !a.startsWith('-') || a == "-") {
            if (o.dir)
                return Refusal{QT_TRANSLATE_NOOP("Texts", "more than one directory given"), {}};
            o.dir = a;
        } else if (a == "--") {
            onlyDir = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--list") {
            o.list = true;
        } else if (a == "--delete") {
            o.remove = true;
        } else if (a == "--yes") {
            o.yes = true;
        } else if (a == "--undo") {
            o.undo = true;
        } else if (a == "-0" || a == "--null") {
            o.null = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--subdirs" || a == "--no-subdirs") {
            o.subdirs = a == "--subdirs";
        } else if (a == "--match" || a == "--no-match") {
            o.match = a == "--match";
        } else if (a == "--trash" || a == "--no-trash") {
            o.trash = a == "--trash";
        } else if (a == "--spare-tracked" || a == "--no-spare-tracked") {
            o.spareTracked = a == "--spare-tracked";
        } else if (a == "--no-exclude") {
            o.noExclude = true;
        } else if (a == "--saved-settings") {
            o.savedSettings = true;
        } else if (a == "--allow-most") {
            o.allowMost = true;
        } else if (a == "--exclude" || a.startsWith("--exclude=")) {
            std::optional<QByteArray> pattern;
            if (auto why = value(pattern))
                return why;
            o.exclude.push_back(*pattern);
        } else if (a == "--type" || a.startsWith("--type=")) {
            if (auto why = value(o.type))
                return why;
        } else if (a == "--mask" || a.startsWith("--mask=")) {
            if (auto why = value(o.mask))
                return why;
        } else if (a == "--older-than" || a.startsWith("--older-than=")) {
            if (auto why = value(o.olderThan))
                return why;
        } else if (const QtOption* qt = qtOption(a, valueInside)) {
            if (qt->takesValue && !valueInside && ++i >= argc)
                return Refusal{QT_TRANSLATE_NOOP("Texts", "option %1 needs a value"),
                               a.toStdString()};
        } else {
            return Refusal{QT_TRANSLATE_NOOP("Texts", "unknown option %1"), a.toStdString()};
        }
    }
    return std::nullopt;
}

// Standard input, output and error must stay where the caller put them,
// even closed: a descriptor the program opens later (Qt opens some) would
// otherwise take the number, and the list would be written into it. Returns
// whether standard output was closed.
bool holdStandardDescriptors() {
    bool outputClosed = false;
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        outputClosed = outputClosed || fd == 1;
        const int held = ::open("/dev/null", O_RDWR);
        if (held >= 0 && held != fd)
            ::close(held); // cannot happen: the lowest free number is fd
    }
    return outputClosed;
}

// How the list is written: a path a line, a path ended by a NUL each, or a
// JSON object a line.
enum class ListFormat { Lines, Nul, Json };

// Writes the list's entries as format says, and flushes them; 0, or the
// error of the output that refused them. Lines go out in blocks: a list of a
// million paths costs no allocation per path.
int writeList(const ResultListModel& list, ListFormat format) {
    std::string block;
    constexpr size_t kBlock = 1 << 16;
    block.reserve(kBlock + 4096);
    const auto put = [&block] {
        const bool written = std::fwrite(block.data(), 1, block.size(), stdout) == block.size();
        block.clear();
        return written;
    };
    for (int i = 0; i < list.count(); ++i) {
        if (format == ListFormat::Json) {
            appendEntryJson(block, list, i);
            block.push_back('\n');
        } else {
            const auto [prefix, rest] = list.pathParts(i);
            block.append(prefix).append(rest).push_back(format == ListFormat::Nul ? '\0' : '\n');
        }
        if (block.size() >= kBlock && !put())
            return errno ? errno : EIO;
    }
    if (!put() || std::fflush(stdout) != 0)
        return errno ? errno : EIO;
    return 0;
}

// While it lives, SIGTERM, SIGINT and SIGHUP only ask the deletion to stop
// (requested, and which signal came first); the handlers before it come
// back at its end.
class StopOnSignals {
public:
    StopOnSignals() {
        struct sigaction action {};
        action.sa_handler = [](int received) {
            int none = 0;
            signal.compare_exchange_strong(none, received);
            requested.store(true);
        };
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &action, &m_before[i]);
    }
    ~StopOnSignals() {
        for (size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &m_before[i], nullptr);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

    static inline std::atomic<bool> requested{false};
    static inline std::atomic<int> signal{0};

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction m_before[std::size(kSignals)];
};

// Waits until the reader of a pipe on standard output has read all of it,
// or has gone: a list that waits in the pipe unread must not count as seen
// (a reader that took the first line and left leaves the rest there). A
// reader that is gone gives EPIPE. Other outputs (files, terminals) hold
// what was written once the write succeeded; a socket is only checked for a
// peer that left.
int waitForReader() {
    struct stat st;
    if (fstat(STDOUT_FILENO, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
        return 0;
    for (int pause = 1;; pause = std::min(pause * 2, 50)) {
        pollfd out{STDOUT_FILENO, POLLOUT, 0};
        if (poll(&out, 1, 0) < 0 && errno != EINTR)
            return errno;
        if (out.revents & (POLLERR | POLLHUP))
            return EPIPE;
        int unread = 0;
        if (!S_ISFIFO(st.st_mode) || ioctl(STDOUT_FILENO, FIONREAD, &unread) != 0 || unread == 0)
            return 0;
        // Told to stop: the deletion that follows deletes nothing and says
        // so.
        if (StopOnSignals::requested.load())
            return 0;
        poll(nullptr, 0, pause);
    }
}

// Delete All's questions, answered for a script: the one question is
// answered by --yes; each failure is reported on standard error and the run
// goes on.
class ScriptAnswers final : public DeletionQuestions {
public:
    explicit ScriptAnswers(bool toTrash) : m_toTrash(toTrash) {}
    bool confirmAll(const QString&, Gravity) override { return true; }
    void inform(const QString&) override {}
    Answer confirmFile(const QByteArray&, const QString&, Gravity) override { return Answer::Yes; }
    AfterFailure failed(const QByteArray& path, std::error_code error, const QString&) override {
        // The name as the window shows it: one line, whatever bytes it holds.
        std::fprintf(
            stderr, "varnolt: %s\n",
            local((m_toTrash ? Texts::tr("could not move to the trash %1: %2")
                             : Texts::tr("could not delete %1: %2"))
                      .arg(displayName(path), QString::fromStdString(deleteFailureReason(error))))
                .c_str());
        return AfterFailure::GoOn;
    }
    void folderChanged(const QString& text) override {
        std::fprintf(stderr, "varnolt: %s\n", text.toLocal8Bit().constData());
        changed = true;
    }
    // A list that takes most of the tree goes only where the script says
    // it may.
    bool confirmMost(const QString& text, Gravity) override {
        if (allowMost)
            return true;
        std::fprintf(stderr, "varnolt: %s\n%s\n", text.toLocal8Bit().constData(),
                     local(Texts::tr("Nothing was deleted: add --allow-most to take it all the "
                                     "same."))
                         .c_str());
        braked = true;
        return false;
    }
    bool allowMost = false;
    bool braked = false;
    bool changed = false;

private:
    bool m_toTrash;
};

Settings settingsOfWindow() {
    return Settings(Settings::fileNameFor(QCoreApplication::applicationFilePath()));
}

// The catalogue as --type counts it, the user's own types included, in
// the order the window offers them.
void printFileTypes(const std::vector<FileType>& types) {
    std::printf("\n%s\n", local(Texts::tr("File types for --type:")).c_str());
    for (const int i : fileTypeOrder(static_cast<int>(types.size()))) {
        const FileType& type = types[static_cast<size_t>(i)];
        std::printf("  %2d  %s\n", i,
                    local(buildListAllowed(type.masks)
                              ? type.description
                              : Texts::tr("%1 (browsing only)").arg(type.description))
                        .c_str());
    }
}

// The types a search is for, and which of them were chosen.
struct TypeChoice {
    std::vector<FileType> types;
    std::vector<int> chosen;
};

// What --list and --delete take where no option says otherwise: the same in
// every run, whatever the window last stored, so that a command in a script
// means one thing. There is no default file type: --type or --mask says it.
// --saved-settings takes the window's stored choices instead.
MainSettings fixedDefaults() {
    MainSettings defaults;
    defaults.includeSubdirs = true;
    defaults.matchUnits = true;
    defaults.useTrash = false;
    defaults.spareTracked = true;
    defaults.olderThanDays = 0;
    defaults.exclude.clear();
    return defaults;
}

// Whether the numbers given to --type name one of the user's own types,
// which follow the builtIn entries: naming one asks for the settings file
// that defines it.
bool namesOwnType(const QByteArray& numbers, int builtIn) {
    for (const QByteArray& number : numbers.split(','))
        if (const std::optional<int> index = wholeNumber(number); index && *index >= builtIn)
            return true;
    return false;
}

// Chooses among choice.types (the catalogue, with the user's own types when
// they were read) as the options say: the masks given, the types numbered,
// else (--saved-settings) the types last chosen in the window. The exit
// code of bad use when they cannot be searched.
std::optional<int> chooseTypes(const Options& o, const MainSettings& stored, TypeChoice& choice) {
    const std::vector<FileType>& types = choice.types;
    std::vector<int>& chosen = choice.chosen;
    if (o.mask) {
        const QString masks = QString::fromUtf8(*o.mask);
        QString why = maskListProblem(masks);
        if (why.isEmpty() && masks.toUtf8() != *o.mask)
            why = Texts::tr("it is not UTF-8");
        else if (why.isEmpty() && !buildListAllowed(masks))
            why = Texts::tr("it matches every file and can only be browsed");
        if (!why.isEmpty())
            return badUse(
                fill(Texts::tr("bad mask '%1': %2"), {o.mask->toStdString(), local(why)}));
        choice = {{FileType{masks, masks}}, {0}};
        return std::nullopt;
    }
    if (!o.type) {
        // As the window shows them: the ticked types that still exist, else
        // its one type.
        for (const int index : stored.fileTypes)
            if (index >= 0 && index < int(types.size()) &&
                std::find(chosen.begin(), chosen.end(), index) == chosen.end())
                chosen.push_back(index);
        if (chosen.empty())
            chosen = {stored.fileTypeAmong(static_cast<int>(types.size()))};
        const QString why = typeChoiceProblem(types, chosen);
        if (!why.isEmpty())
            return badUse(
                local(Texts::tr("the stored file types cannot be searched: %1").arg(why)));
    } else {
        for (const QByteArray& number : o.type->split(',')) {
            if (number.isEmpty())
                return badUse(fill(Texts::tr("bad --type '%1': a number is missing"),
                                   {o.type->toStdString()}));
            const std::optional<int> index = wholeNumber(number);
            if (!index || *index >= int(types.size()))
                return badUse(fill(Texts::tr("no file type %1 (0 to %2)"),
                                   {number.toStdString(), std::to_string(types.size() - 1)}));
            // A type given twice is searched once.
            if (std::find(chosen.begin(), chosen.end(), *index) == chosen.end())
                chosen.push_back(*index);
        }
        const QString why = typeChoiceProblem(types, chosen);
        if (!why.isEmpty())
            return badUse(
                fill(Texts::tr("bad --type '%1': %2"), {o.type->toStdString(), local(why)}));
    }
    for (const int index : chosen) {
        const FileType& type = types[static_cast<size_t>(index)];
        if (!buildListAllowed(type.masks))
            return badUse(fill(Texts::tr("file type %1 (%2) can only be browsed"),
                               {std::to_string(index), local(type.description)}));
    }
    return std::nullopt;
}

// Where the window and the command line record what Undo puts back.
std::string undoRecordPath(const Settings& settings) {
    return UndoRecord::pathBeside(QFile::encodeName(settings.fileName()).toStdString());
}

// The answer to a question on the terminal, one line of standard input (its
// first bytes), or nothing when standard input ends or a termination signal
// asks to stop. The signal is looked for between short waits, so that one
// that comes just before the wait begins is not missed.
std::optional<QByteArray> answerOnTerminal() {
    QByteArray answer;
    for (;;) {
        if (StopOnSignals::requested.load())
            return std::nullopt;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&in, 1, 50);
        if (ready < 0 && errno != EINTR)
            return std::nullopt;
        if (ready <= 0)
            continue;
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return answer.isEmpty() ? std::nullopt : std::optional<QByteArray>(answer);
        if (c == '\n')
            return answer;
        if (answer.size() < 16)
            answer += c;
    }
}

int undoLastCleanUp(const Options& o) {
    const bool others = o.list || o.remove || o.dir || o.null || o.json || o.verbose || o.subdirs ||
                        o.match || o.trash || o.spareTracked || o.type || o.mask || o.olderThan ||
                        !o.exclude.empty() || o.noExclude || o.savedSettings || o.allowMost;
    if (others)
        return badUse(local(Texts::tr("--undo takes no other option than --yes")));
    // From here on a termination signal stops Undo at the question, while
    // it waits for the record, or after the entry it is at; what came back
    // is still said.
    const StopOnSignals stopOnSignals;
    const auto stopped = [] {
        const int received = StopOnSignals::signal.load();
        return received ? 128 + received : 0;
    };
    CleanupSession session;
    session.setUndoRecordPath(undoRecordPath(settingsOfWindow()));
    std::error_code error;
    const UndoRecord record = session.lastCleanUp(error);
    if (error || !record.canUndo()) {
        std::fprintf(stderr, "varnolt: %s\n", local(undoUnavailableText(record, error)).c_str());
        return 1;
    }
    if (!o.yes) {
        std::fprintf(stderr, "%s [y/N] ", local(undoQuestionText(record)).c_str());
        std::fflush(stderr);
        const QByteArray given = answerOnTerminal().value_or(QByteArray()).trimmed().toLower();
        if (given != "y" && given != "yes") {
            if (StopOnSignals::requested.load())
                std::fputc('\n', stderr);
            std::fprintf(stderr, "%s\n", local(Texts::tr("Nothing was put back.")).c_str());
            return stopped() ? stopped() : 1;
        }
    }
    const RestoreOutcome outcome = session.undoLastCleanUp(&record, &StopOnSignals::requested);
    for (const NotRestored& n : outcome.notRestored)
        std::fprintf(stderr, "varnolt: %s\n", local(notRestoredText(n)).c_str());
    std::fprintf(stderr, "%s\n", local(restoreSummaryText(outcome)).c_str());
    if (stopped())
        return stopped();
    return outcome.complete() && !outcome.error ? 0 : 1;
}

int listOrDelete(const Options& o, bool outputClosed) {
    if (o.list == o.remove)
        return badUse(local(Texts::tr("give one of --list and --delete")));
    // Without a folder, the current one, as find and fd have it.
    const QByteArray given = o.dir.value_or(QByteArrayLiteral("."));
    if (given.isEmpty())
        return badUse(local(Texts::tr("no directory given")));
    if (o.type && o.mask)
        return badUse(local(Texts::tr("give --type or --mask, not both")));
    if (o.json && o.null)
        return badUse(local(Texts::tr("give --json or -0, not both")));
    if (!o.type && !o.mask && !o.savedSettings)
        return badUse(local(
            Texts::tr("give --type or --mask (or --saved-settings for the window's file type)")));
    // The settings file is read only when asked for: its choices with
    // --saved-settings, the user's own types when --type names one.
    const Settings settings = settingsOfWindow();
    QStringList problems, skipped;
    const MainSettings stored = o.savedSettings ? settings.readMain(problems) : fixedDefaults();
    const std::vector<FileType> builtIn = fileTypeCatalogue();
    const bool ownTypes =
        o.savedSettings || (o.type && namesOwnType(*o.type, static_cast<int>(builtIn.size())));
    TypeChoice choice{ownTypes ? settings.fileTypes(skipped) : builtIn, {}};
    // What the window would say about its settings, said here too: a
    // skipped file type of the user's shifts the numbers of those after it.
    for (const QString& problem : problems)
        warn(problem);
    if (!skipped.isEmpty())
        warn(settings.skippedTypesText(skipped));

    if (const std::optional<int> refused = chooseTypes(o, stored, choice))
        return *refused;
    int olderThanDays = stored.olderThanDays;
    if (o.olderThan) {
        const std::optional<int> days = wholeNumber(*o.olderThan);
        if (!days)
            return badUse(fill(Texts::tr("bad --older-than '%1': give a whole number of days, 0 "
                                         "or more"),
                               {o.olderThan->toStdString()}));
        olderThanDays = *days;
    }

    // As the system reads the path, against this process's current
    // directory, which must still exist.
    const QByteArray dir = QByteArray::fromStdString(resolvedPath(given.toStdString()));
    if (dir.isEmpty())
        return badUse(fill(Texts::tr("cannot search %1: the current directory no longer exists"),
                           {given.toStdString()}));
    // Folders never entered: the stored ones (with --saved-settings, unless
    // dropped), then those given.
    QStringList exclude;
    if (!o.noExclude)
        exclude = excludePatterns(stored.exclude);
    const qsizetype storedCount = exclude.size();
    for (const QByteArray& p : o.exclude) {
        const QString pattern = QString::fromUtf8(p);
        if (pattern.toUtf8() != p)
            return badUse(
                fill(Texts::tr("bad --exclude '%1': it is not UTF-8"), {p.toStdString()}));
        exclude << excludePatterns(pattern);
    }
    for (qsizetype i = 0; i < exclude.size(); ++i) {
        const QString why = excludeProblem(exclude[i]);
        if (why.isEmpty())
            continue;
        if (i < storedCount)
            return badUse(
                local(Texts::tr("%1 (in the stored Skip folders; --no-exclude leaves them out)")
                          .arg(why)));
        return badUse(local(Texts::tr("bad --exclude: %1").arg(why)));
    }
    CleanupSession session;
    session.setUndoRecordPath(undoRecordPath(settings));
    SearchRequest request = SearchRequest::forTypes(choice.types, choice.chosen, dir);
    request.filters.exclude = exclude;
    request.filters.includeSubdirs = o.subdirs.value_or(stored.includeSubdirs);
    request.filters.olderThanDays = olderThanDays;
    const bool spareTracked = o.spareTracked.value_or(stored.spareTracked);
    request.filters.spareTracked = spareTracked;
    // Only a deletion's summary and JSON say sizes (a folder's is its
    // files' sum).
    request.readFacts = o.remove || o.json;
    const ListFormat format = o.json   ? ListFormat::Json
                              : o.null ? ListFormat::Nul
                                       : ListFormat::Lines;
    const std::error_code walk = session.buildList(request);
    if (walk && !session.facts().root)
        return badUse(
            fill(Texts::tr("cannot search %1: %2"), {given.toStdString(), errorText(walk)}));
    // What the list was built for, where the user asks to see it or decides
    // on a deletion by it.
    if (o.verbose || (o.remove && !o.yes))
        std::fprintf(stderr, "varnolt: %s\n",
                     local(Texts::tr("filters: %1; %2")
                               .arg(session.facts().fileType, filtersText(session.facts().filters)))
                         .c_str());
    // Folders that could not be read are named; the list is complete for
    // what could be read, and the run ends with status 1.
    for (const UnreadableFolder& f : session.unreadableFolders())
        std::fprintf(stderr, "varnolt: %s\n",
                     local(Texts::tr("cannot read %1: %2")
                               .arg(displayName(f.path),
                                    QString::fromStdString(folderReadFailureReason(f.error))))
                         .c_str());
    // What version control changed about the list, said before it. A work
    // tree whose records cannot be read keeps everything in it, and the run
    // ends with status 1.
    for (const auto& [path, problem] : session.recordsProblems())
        warn(recordsProblemText(path, problem));
    if (!session.recordsProblems().empty())
        warn(recordsProblemsSummaryText(session.recordsProblems()));
    if (session.outsideGit())
        std::fprintf(stderr, "varnolt: %s\n", local(outsideGitText()).c_str());
    if (o.verbose)
        for (const SparedEntry& entry : session.sparedEntries())
            std::fprintf(stderr, "varnolt: %s\n", local(sparedEntryText(entry)).c_str());
    if (session.spared() > 0 || session.undecided() > 0 || session.notBuildFolders() > 0)
        std::fprintf(
            stderr, "%s\n",
            local(sparedText(session.spared(), session.undecided(), session.notBuildFolders()))
                .c_str());
    // A search that could not go on lists what it found and deletes nothing.
    if (walk) {
        writeList(session.results(), format);
        std::fprintf(stderr, "varnolt: %s\n",
                     local(o.list ? searchFailedText(walk, session.lastErrorDetail())
                                  : Texts::tr("%1 Nothing was deleted.")
                                        .arg(searchFailedText(walk, session.lastErrorDetail())))
                         .c_str());
        return 1;
    }
    const bool unreadable =
        !session.unreadableFolders().empty() || !session.recordsProblems().empty();
    // A reader that leaves is told by a write that fails, never by a signal
    // that would end the program without a word: deleting needs to know.
    const bool deleting = o.remove && o.yes;
    if (deleting)
        std::signal(SIGPIPE, SIG_IGN);
    // From here on a termination signal (kill, Ctrl+C, a closed terminal)
    // stops the deletion before it begins or after the entries it is at;
    // what went is still said.
    std::optional<StopOnSignals> stopOnSignals;
    if (deleting)
        stopOnSignals.emplace();
    int writeError = outputClosed ? EBADF : writeList(session.results(), format);
    // A list that did not reach its reader is a failure, and nobody saw
    // what a deletion would remove.
    if (!writeError && deleting)
        writeError = waitForReader();
    if (writeError) {
        const QString why = QString::fromStdString(errorText(systemError(writeError)));
        std::fprintf(
            stderr, "varnolt: %s\n",
            local(o.list ? Texts::tr("could not write the list: %1").arg(why)
                         : Texts::tr("could not write the list: %1; nothing was deleted").arg(why))
                .c_str());
        return 1;
    }
    if (o.list)
        return unreadable ? 1 : 0;
    const bool match = o.match.value_or(stored.matchUnits);
    if (!o.yes) {
        // What --yes would take: the entries, the files in them and their
        // size, as the window's question says it.
        const QString what = tallyText(session.results().tally());
        // The Match rule is told of only where it has units to look at.
        bool units = false;
        for (int i = 0; match && !units && i < session.results().count(); ++i)
            units = isCompiledUnit(session.results().path(i));
        const QString text =
            units ? Texts::tr("Nothing was deleted. Add --yes to delete what is listed: %1 "
                              "(read-only files and compiled units without their source are "
                              "kept).")
                  : Texts::tr("Nothing was deleted. Add --yes to delete what is listed: %1 "
                              "(read-only files are kept).");
        std::fprintf(stderr, "%s\n", local(text.arg(what)).c_str());
        // --yes alone would not be enough for most of the tree.
        if (!o.allowMost &&
            DeletionBrake::applies(session.results().tally().entries(), session.facts().met))
            std::fprintf(stderr, "varnolt: %s\n",
                         local(Texts::tr("%1 --yes would refuse it without --allow-most.")
                                   .arg(brakeText(false, session.results().tally(), session.facts())
                                            .section(QLatin1Char('\n'), 0, 0)))
                             .c_str());
        return 1;
    }
    const bool toTrash = o.trash.value_or(stored.useTrash);
    ScriptAnswers answers(toTrash);
    answers.allowMost = o.allowMost;
    DeleteOptions options;
    options.confirmEach = false;
    options.matchUnits = match;
    options.toTrash = toTrash;
    options.spareTracked = spareTracked;
    options.unattended = true;
    options.stopRequested = &StopOnSignals::requested;
    const DeleteSummary summary = session.deleteAll(options, answers);
    // What the list's rules kept just before it went, each with why.
    for (const KeptEntry& entry : session.keptEntries())
        std::fprintf(stderr, "varnolt: %s\n", local(keptEntryText(entry, session.facts())).c_str());
    std::fprintf(stderr, "%s\n", local(deleteSummaryText(toTrash, summary)).c_str());
    if (const std::error_code error = session.lastUndoRecordError())
        warn(undoUnavailableText(UndoRecord(), error));
    if (const int received = StopOnSignals::signal.load())
        return 128 + received;
    return summary.failed > 0 || summary.keptUndecided > 0 || summary.keptChanged > 0 ||
                   answers.changed || answers.braked || unreadable
               ? 1
               : 0;
}

} // namespace

std::optional<int> runCommandLine(int argc, char** argv, QByteArray& windowDir) {
    Options o;
    const std::optional<Refusal> refused = parse(argc, argv, o);
    const bool noWindow = o.help || o.version || o.list || o.remove || o.undo;
    if (!noWindow) {
        // Made absolute here: a copy that already runs has its own current
        // directory.
        if (!refused && o.dir && !o.dir->isEmpty())
            windowDir = QByteArray::fromStdString(resolvedPath(o.dir->toStdString()));
        const bool withoutWindowOptions =
            !(o.yes || o.null || o.json || o.verbose || o.subdirs || o.trash || o.match ||
              o.spareTracked || o.type || o.mask || o.olderThan || !o.exclude.empty() ||
              o.noExclude || o.savedSettings || o.allowMost);
        if (!refused && withoutWindowOptions &&
            (!o.dir || o.dir->isEmpty() || !windowDir.isEmpty()))
            return std::nullopt;
        // Refused before any window: said in the user's language all the same.
        QCoreApplication app(argc, argv);
        const Translations translations(app);
        if (refused)
            return badUse(refused->say());
        if (!withoutWindowOptions)
            return badUse(local(
                Texts::tr("options other than --help and --version need --list or --delete")));
        return badUse(fill(Texts::tr("cannot open %1: the current directory no longer exists"),
                           {o.dir->toStdString()}));
    }
    const bool outputClosed = holdStandardDescriptors();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(appName());
    const Translations translations(app);
    if (refused)
        return badUse(refused->say());
    if (o.help) {
        std::fputs(local(Texts::tr(kUsage)).c_str(), stdout);
        const Settings settings = settingsOfWindow();
        std::printf("\n%s\n", fill(Texts::tr("Settings file: %1"),
                                   {QFile::encodeName(settings.fileName()).toStdString()})
                                  .c_str());
        QStringList skipped;
        printFileTypes(settings.fileTypes(skipped));
        return 0;
    }
    if (o.version) {
        std::printf("%s %s\n", appName().toUtf8().constData(), version().toUtf8().constData());
        return 0;
    }
    if (o.undo)
        return undoLastCleanUp(o);
    return listOrDelete(o, outputClosed);
}

} // namespace Varnolt
