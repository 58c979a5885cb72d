// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/entryjson.h"

#include "utf8.h"

namespace Varnolt {

namespace {

void appendHex4(std::string& out, unsigned value) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(kHex[(value >> shift) & 0xF]);
}

} // namespace

void appendJsonString(std::string& out, std::string_view bytes) {
    out.push_back('"');
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            // A sequence that decodes goes out whole; a byte that starts
            // none is escaped alone, and decoding resumes at the next byte,
            // as a surrogateescape decoder does.
            const Utf8Char decoded = decodeUtf8(bytes.substr(i));
            if (decoded.length == 0) {
                appendHex4(out, 0xDC00u | c);
                ++i;
            } else {
                out.append(bytes.substr(i, static_cast<size_t>(decoded.length)));
                i += static_cast<size_t>(decoded.length);
            }
            continue;
        }
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            appendHex4(out, c);
        } else {
            // Every other byte below 0x80 is copied unchanged, including DEL (0x7F).
            out.push_back(static_cast<char>(c));
        }
        ++i;
    }
    out.push_back('"');
}

void appendEntryJson(std::string& out, const ResultListModel& list, int index) {
    const auto [prefix, rest] = list.pathParts(index);
    std::string path;
    path.reserve(prefix.size() + rest.size());
    path.append(prefix).append(rest);
    // The model's path marks a folder by a trailing slash. The slash is dropped here because
    // "kind" carries that fact. An empty path counts as a file.
    const bool folder = !path.empty() && path.back() == '/';
    if (folder)
        path.pop_back();
    out += "{\"path\":";
    appendJsonString(out, path);
    out += folder ? ",\"kind\":\"folder\"" : ",\"kind\":\"file\"";
    out += ",\"type\":";
    appendJsonString(out, list.typeName(index).toUtf8().toStdString());
    out += ",\"size\":" + std::to_string(list.size(index));
    out += ",\"files\":" + std::to_string(folder ? list.files(index) : 1);
    out += ",\"newest\":" + std::to_string(list.modified(index));
    out += ",\"project\":";
    const QByteArray project = list.project(index);
    // An entry with no project is written as JSON null rather than as an empty string.
    if (project.isEmpty())
        out += "null";
    else
        appendJsonString(out, std::string_view(project.constData(), size_t(project.size())));
    out.push_back('}');
}

} // namespace Varnolt
