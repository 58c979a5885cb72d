// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The walker as a window uses it: its flags as properties, and optional
// lists of what it reported.

#include "core/directorywalker.h"

#include <memory>
#include <string>
#include <vector>

namespace Varnolt {

class FileIterator : public DirectoryWalker {
public:
    using StringList = std::vector<std::string>;

    // Each list exists only while its option is on; switching an option on
    // starts an empty list. Walks do not clear the lists.
    bool useFileList() const { return m_useFileList; }
    void setUseFileList(bool Value);
    bool useDirList() const { return m_useDirList; }
    void setUseDirList(bool Value);
    // Null while the option is off.
    const StringList* fileList() const { return m_fileList.get(); }
    const StringList* dirList() const { return m_dirList.get(); }

    // Run clears the flag when it starts, so setting it between walks has no
    // effect on the next one.
    bool cancelSearch() const { return m_cancelSearch; }
    void setCancelSearch(bool Value) { m_cancelSearch = Value; }
    bool iterateSubDirs() const { return m_iterateSubDirs; }
    void setIterateSubDirs(bool Value) { m_iterateSubDirs = Value; }

protected:
    void foundFile(const std::string& FileName, const SearchRecord& SR) override;
    void processDir(const std::string& DirSpec) override;

private:
    std::unique_ptr<StringList> m_fileList;
    std::unique_ptr<StringList> m_dirList;
    bool m_useFileList = false;
    bool m_useDirList = false;
};

} // namespace Varnolt
