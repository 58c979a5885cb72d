// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/gitconfig.h"
#include "texts.h"

#include <QByteArray>

#include "errors.h"
#include "filesystem.h"
#include "git/gitignore.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fcntl.h>

namespace Varnolt {

namespace {

// Git reads no configuration file larger than this either.
constexpr size_t kConfigLimit = size_t(100) << 20;
// include() refuses once depth reaches this. The top file is read at depth 0 and each include adds
// one, so files at depths 1 to 10 are read and the include asked for at depth 10 fails.
constexpr int kMaxIncludeDepth = 10;

// The char is cast to unsigned char because tolower with a negative value other than EOF is
// undefined; bytes above 127 appear in non-ASCII paths.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = lower(c);
    return out;
}

// These are ASCII-only tests, unlike the locale-dependent <cctype> ones.
bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAlnum(char c) {
    return isAlpha(c) || (c >= '0' && c <= '9');
}
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Git's names compare section and key without letter case and the
// subsection with it: "Core.ExcludesFile" is "core.excludesfile".
std::string normalisedName(std::string_view name) {
    // Section is what comes before the first dot and key what follows the last; the middle keeps
    // its case. "Includeif.gitdir:~/Work/.Path" becomes "includeif.gitdir:~/Work/.path". With a
    // single dot, the middle part is empty.
    const size_t first = name.find('.'), last = name.rfind('.');
    if (first == std::string_view::npos)
        return lowered(name);
    return lowered(name.substr(0, first)) + std::string(name.substr(first, last - first)) +
           lowered(name.substr(last));
}

// std::max keeps "/" for a file at the root ("/x" gives "/"), and a name without a slash lives in
// ".". "/etc/gitconfig" gives "/etc".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
                                      : path.substr(0, std::max<size_t>(slash, 1));
}

// The text of the file of lines a reader walks through: "\r\n" reads as
// "\n", and the end reads as one last "\n".
// Once the run is cancelled (asked every kCheckEvery characters: a file
// may be a hundred megabytes of one comment) it reads as if at the end.
class Reader {
public:
    Reader(std::string_view text, const GitBudget& budget) : m_text(text), m_budget(budget) {
        // A UTF-8 byte order mark at the start is skipped, as Git does.
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF")
            m_text.remove_prefix(3);
    }
    bool atEnd() const { return m_at >= m_text.size(); }
    bool cancelled() const { return m_cancelled; }
    char next() {
        // m_read counts every call, so the flag is checked once in 65536 characters. Moving m_at
        // to the end makes every later call return '\n', which ends any loop waiting for a line's
        // end.
        if (++m_read % kCheckEvery == 0 && m_budget.cancelled()) {
            m_cancelled = true;
            m_at = m_text.size();
        }
        // m_at keeps growing past the end, so atEnd() stays true and callers looping until '\n'
        // always stop.
        if (m_at >= m_text.size()) {
            ++m_at;
            return '\n';
        }
        char c = m_text[m_at++];
        // Only "\r\n" is folded; a lone '\r' stays a character, which isSpace treats as a space.
        if (c == '\r' && m_at < m_text.size() && m_text[m_at] == '\n')
            c = m_text[m_at++];
        return c;
    }

private:
    static constexpr size_t kCheckEvery = 65536;
    std::string_view m_text;
    const GitBudget& m_budget;
    size_t m_at = 0;
    size_t m_read = 0;
    bool m_cancelled = false;
};

// A value after "=", to the end of its line (or of the lines a "\" at
// their end joins); false when it is malformed.
bool readValue(Reader& in, std::string& value) {
    value.clear();
    bool quoted = false, comment = false;
    // Spaces are counted only once the value has begun, and they are written only before a later
    // character. Leading and trailing spaces, and those before a comment, drop: "  a  b  # c"
    // gives "a  b". Inside quotes, spaces are kept as they stand.
    int spaces = 0;
    for (;;) {
        char c = in.next();
        if (c == '\n') {
            // A line end inside quotes makes the value malformed; so does a cancelled read, which
            // returns '\n'.
            if (quoted)
                return false;
            return true;
        }
        if (comment)
            continue;
        if (isSpace(c) && !quoted) {
            if (!value.empty())
                ++spaces;
            continue;
        }
        if (!quoted && (c == ';' || c == '#')) {
            comment = true;
            continue;
        }
        for (; spaces > 0; --spaces)
            value += ' ';
        // Escapes work inside and outside quotes. A "\" before the line's end joins the next line
        // to this one.
        if (c == '\\') {
            switch (c = in.next()) {
            case '\n':
                continue;
            case 't':
                c = '\t';
                break;
            case 'b':
                c = '\b';
                break;
            case 'n':
                c = '\n';
                break;
            case '\\':
            case '"':
                break;
            // Any other escaped character makes the whole value malformed, not just that
            // character.
            default:
                return false;
            }
            value += c;
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        value += c;
    }
}

// A section header after its "[": "section", "section.sub" (old style,
// all lower case) or "section "sub"". False when it is malformed.
bool readSection(Reader& in, std::string& section) {
    // The name is lower-cased and may hold letters, digits, '-' and '.'. The old "[Section.Sub]"
    // form is therefore lower-cased whole.
    section.clear();
    for (;;) {
        const char c = in.next();
        if (c == '\n')
            return false;
        if (c == ']')
            return !section.empty();
        // A space ends the name; only a quoted subsection may follow it.
        if (isSpace(c))
            break;
        if (!isAlnum(c) && c != '-' && c != '.')
            return false;
        section += lower(c);
    }
    // "[section "subsection"]"
    char c;
    do
        c = in.next();
    while (isSpace(c));
    if (c != '"')
        return false;
    section += '.';
    for (;;) {
        c = in.next();
        if (c == '\n')
            return false;
        if (c == '"')
            break;
        if (c == '\\') {
            c = in.next();
            if (c == '\n')
                return false;
        }
        section += c;
    }
    // The closing quote must be followed at once by ']'.
    return in.next() == ']';
}

bool parseBool(std::string_view value, bool& out) {
    const std::string v = lowered(value);
    if (v == "true" || v == "yes" || v == "on") {
        out = true;
        return true;
    }
    // An empty value counts as false.
    if (v.empty() || v == "false" || v == "no" || v == "off") {
        out = false;
        return true;
    }
    // A number with an optional k, m or g suffix (in any case, since v is lowered) is true unless
    // it is 0. "1k" is true, "0" is false, and "2x" is no boolean.
    char* end = nullptr;
    const long long n = std::strtoll(v.c_str(), &end, 10);
    if (end == v.c_str() ||
        (*end && !(std::string_view(end) == "k" || std::string_view(end) == "m" ||
                   std::string_view(end) == "g")))
        return false;
    out = n != 0;
    return true;
}

// Whether the condition of an "includeIf" section holds.
bool conditionHolds(std::string_view condition, const std::string& from,
                    const GitConfig::Context& where) {
    const auto gitDir = [&](std::string_view given, bool foldCase) {
        if (where.gitDir.empty())
            return false;
        std::string pattern = expandHome(std::string(given), where.home);
        if (pattern.rfind("./", 0) == 0)
            pattern = folderOf(from) + pattern.substr(1);
        else if (pattern.empty() || pattern[0] != '/')
            pattern = "**/" + pattern;
        if (!pattern.empty() && pattern.back() == '/')
            pattern += "**";
        // The pattern is tried against the resolved path first and then against gitDir as given.
        // An empty resolved path is not matched.
        const std::string real = realPath(where.gitDir);
        return (!real.empty() && wildmatch(pattern, real, foldCase)) ||
               wildmatch(pattern, where.gitDir, foldCase);
    };
    // "gitdir:" matches with letter case and "gitdir/i:" without; 7 and 9 are the lengths of the
    // prefixes.
    if (condition.rfind("gitdir:", 0) == 0)
        return gitDir(condition.substr(7), false);
    if (condition.rfind("gitdir/i:", 0) == 0)
        return gitDir(condition.substr(9), true);
    if (condition.rfind("onbranch:", 0) == 0) {
        if (where.branch.empty())
            return false;
        std::string pattern(condition.substr(9));
        if (!pattern.empty() && pattern.back() == '/')
            pattern += "**";
        return wildmatch(pattern, where.branch);
    }
    // Any other condition, such as hasconfig:, is not met.
    return false;
}

} // namespace

GitEnvironment GitEnvironment::current() {
    // Bytes as they are: a path in the environment need not be UTF-8.
    const auto variable = [](const char* name) { return qgetenv(name).toStdString(); };
    GitEnvironment e;
    e.home = variable("HOME");
    e.xdgConfigHome = variable("XDG_CONFIG_HOME");
    e.gitDir = variable("GIT_DIR");
    e.gitWorkTree = variable("GIT_WORK_TREE");
    e.configNoSystem = variable("GIT_CONFIG_NOSYSTEM");
    e.configSystem = variable("GIT_CONFIG_SYSTEM");
    e.configGlobal = variable("GIT_CONFIG_GLOBAL");
    return e;
}

std::string expandHome(const std::string& path, const std::string& home) {
    if (path.rfind("~/", 0) != 0 && path != "~")
        return path;
    return home + path.substr(1);
}

// m_ownBudget is declared before m_budget, so it is already built when m_budget takes its pointer.
// Swapping the two declarations would leave m_budget null.
GitConfig::GitConfig(GitBudget* budget)
    : m_ownBudget(budget ? nullptr : std::make_shared<GitBudget>()),
      m_budget(budget ? budget : m_ownBudget.get()) {}

void GitConfig::addFile(const std::string& path, const Context& where, RecordsProblem& problem) {
    std::string text;
    // A problem from the budget is checked first. A missing file, or a path through something that
    // is not a folder, then adds nothing and sets no problem.
    const std::error_code error = m_budget->readFile(path, true, kConfigLimit, text, problem);
    if (problem || error == std::errc::no_such_file_or_directory ||
        error == std::errc::not_a_directory)
        return;
    if (error) {
        problem = {error, path};
        return;
    }
    add(text, path, where, 0, problem);
}

void GitConfig::addText(std::string_view text, const std::string& path, const Context& where,
                        RecordsProblem& problem) {
    // The text counts as one file of its size, as if it had been read from disk.
    if ((problem = m_budget->spendFile(static_cast<std::int64_t>(text.size()), path)))
        return;
    add(text, path, where, 0, problem);
}

void GitConfig::include(const std::string& value, const std::string& from, const Context& where,
                        int depth, RecordsProblem& problem) {
    if (depth >= kMaxIncludeDepth) {
        // The file's name as its bytes are, whatever their encoding.
        std::string detail = Texts::tr("includes nested too deeply in %1").toStdString();
        if (const size_t at = detail.find("%1"); at != std::string::npos)
            detail.replace(at, 2, from);
        problem = {make_error_code(Errc::FormatUnknown), detail};
        return;
    }
    // An empty path includes nothing. A relative path is joined to the including file's folder:
    // "work.inc" from "/home/u/.gitconfig" becomes "/home/u/work.inc".
    std::string path = expandHome(value, where.home);
    if (path.empty())
        return;
    if (path[0] != '/')
        path = folderOf(from) + "/" + path;
    std::string text;
    const std::error_code error = m_budget->readFile(path, true, kConfigLimit, text, problem);
    if (problem)
        return;
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
        // Git passes over an include that is not there; looking for it
        // counts all the same.
        problem = m_budget->spendFile(0, path);
        return;
    }
    if (error) {
        problem = {error, path};
        return;
    }
    // The included file is parsed one level deeper, so its own includes are checked against
    // kMaxIncludeDepth.
    add(text, path, where, depth + 1, problem);
}

void GitConfig::add(std::string_view text, const std::string& path, const Context& where, int depth,
                    RecordsProblem& problem) {
    Reader in(text, *m_budget);
    std::string section, key, value;
    bool comment = false;
    // When the reader was cancelled, the text was cut short mid-line and may look malformed. Such
    // a stop is therefore reported as a cancellation, not as a format error.
    const auto malformed = [&] {
        problem = in.cancelled() ? GitBudget::cancelledProblem()
                                 : RecordsProblem{make_error_code(Errc::FormatUnknown), path};
    };
    while (!problem) {
        const char c = in.next();
        if (c == '\n') {
            if (in.cancelled())
                problem = GitBudget::cancelledProblem();
            // A cancelled reader is always at the end, so this returns with the problem set above.
            if (in.atEnd())
                return;
            comment = false;
            continue;
        }
        if (comment || isSpace(c))
            continue;
        if (c == '#' || c == ';') {
            comment = true;
            continue;
        }
        if (c == '[') {
            // The section stays current for every key until the next header.
            if (!readSection(in, section))
                return malformed();
            continue;
        }
        // A key must begin with a letter and come after a header.
        if (!isAlpha(c) || section.empty())
            return malformed();
        key.assign(1, lower(c));
        char k;
        while (isAlnum(k = in.next()) || k == '-')
            key += lower(k);
        while (isSpace(k))
            k = in.next();
        Entry entry;
        // "section.sub" keeps the subsection's letter case from its
        // header, where it was quoted.
        entry.name = section;
        entry.name.append(".").append(key);
        // A key followed by the line's end (the end of the text too) is bare, which reads as true.
        // Anything after the key but '=' is malformed.
        if (k == '\n') {
            entry.bare = true;
        } else if (k != '=' || !readValue(in, value)) {
            return malformed();
        } else {
            entry.value = value;
        }
        // Every setting counts, includes too: a file of nothing but
        // includes is read no faster than one of settings.
        if ((problem = m_budget->spendEntries(1, path)))
            return;
        // An include reads its file where it stands.
        const bool isInclude = entry.name == "include.path";
        // "includeif." is 10 characters and ".path" is 5, so a size above 15 leaves a non-empty
        // condition between them. "includeif.onbranch:main.path" yields "onbranch:main".
        const bool isIncludeIf = entry.name.rfind("includeif.", 0) == 0 && entry.name.size() > 15 &&
                                 entry.name.compare(entry.name.size() - 5, 5, ".path") == 0;
        // A condition's pattern longer than any path is not taken on trust.
        if (isIncludeIf && entry.name.size() > 4096)
            return malformed();
        // Include keys are never kept as settings. A bare include key neither reads a file nor is
        // kept.
        if ((isInclude || isIncludeIf) && !entry.bare) {
            if (isInclude ||
                conditionHolds(std::string_view(entry.name).substr(10, entry.name.size() - 15),
                               path, where))
                include(entry.value, path, where, depth, problem);
            continue;
        }
        // Entries stay in the order they were read, which is what lets a later setting override an
        // earlier one.
        m_entries.push_back(std::move(entry));
    }
}

std::optional<std::string> GitConfig::value(std::string_view key) const {
    const std::string name = normalisedName(key);
    // The search runs from the end, so the last setting of a name wins.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->name == name)
            return it->value;
    return std::nullopt;
}

std::optional<bool> GitConfig::boolean(std::string_view key) const {
    const std::string name = normalisedName(key);
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->name != name)
            continue;
        // Only the last setting decides: if it is no boolean, the result is nullopt even when an
        // earlier setting was one.
        if (it->bare)
            return true;
        bool out = false;
        if (!parseBool(it->value, out))
            return std::nullopt;
        return out;
    }
    return std::nullopt;
}

std::optional<long long> GitConfig::integer(std::string_view name) const {
    const std::optional<std::string> v = value(name);
    // Unlike parseBool, no k/m/g suffix is accepted, and any trailing character rejects the value.
    // strtoll clamps a number out of range to the type's limit.
    if (!v || v->empty())
        return std::nullopt;
    char* end = nullptr;
    const long long n = std::strtoll(v->c_str(), &end, 10);
    if (*end)
        return std::nullopt;
    return n;
}

std::vector<std::string> GitConfig::keysOf(std::string_view section) const {
    // A name with another dot after the prefix belongs to a subsection and is left out. Keys come
    // once each, in the order they first appear: "extensions.objectformat" gives "objectformat".
    const std::string prefix = lowered(section) + ".";
    std::vector<std::string> out;
    for (const Entry& e : m_entries)
        if (e.name.rfind(prefix, 0) == 0 && e.name.find('.', prefix.size()) == std::string::npos &&
            std::find(out.begin(), out.end(), e.name.substr(prefix.size())) == out.end())
            out.push_back(e.name.substr(prefix.size()));
    return out;
}

} // namespace Varnolt
