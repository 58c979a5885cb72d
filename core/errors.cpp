// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/errors.h"

#include <cerrno>
#include <cstdio>

namespace Varnolt {

namespace {

class ProgramCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "varnolt"; }
    std::string message(int Code) const override {
        switch (static_cast<Errc>(Code)) {
        case Errc::MarkedReadOnly:
            return "marked read-only";
        case Errc::FileReadOnly:
            return "the file is read-only";
        case Errc::NotRegularFile:
            return "it is not a regular file";
        case Errc::FolderWriteProtected:
            return "its folder is write-protected";
        case Errc::FolderMissing:
            return "its folder does not exist";
        case Errc::ControlCharacter:
            return "the value holds a control character";
        case Errc::FolderChanged:
            return "the folder has changed";
        case Errc::OutsideFolder:
            return "not inside the folder";
        case Errc::PrinterRefused:
            return "the printer refused the job";
        case Errc::NoTrash:
            return "no trash can take it";
        case Errc::HoldsMountPoint:
            return "it holds another file system";
        case Errc::FolderReplaced:
            return "the folder is not the one that was listed";
        case Errc::UntrustedLink:
            return "a folder on its way is reached through a symbolic link that belongs to "
                   "another user";
        }
        return "unknown";
    }
};

} // namespace

const std::error_category& programCategory() {
    static const ProgramCategory category;
    return category;
}

std::error_code make_error_code(Errc Code) {
    return {static_cast<int>(Code), programCategory()};
}

std::string walkErrorText(std::error_code Error) {
    if (Error == std::errc::no_such_file_or_directory || Error == std::errc::not_a_directory)
        return "Invalid filename";
    char buf[32];
    std::snprintf(buf, sizeof buf, "I/O error %d", Error.value());
    return buf;
}

} // namespace Varnolt
