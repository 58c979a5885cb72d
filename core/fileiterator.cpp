// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fileiterator.h"

namespace Varnolt {

// Switching the option on always starts a new empty list, even when it was already on; switching
// it off frees the list.
void FileIterator::setUseFileList(bool Value) {
    m_useFileList = Value;
    m_fileList = Value ? std::make_unique<StringList>() : nullptr;
}

void FileIterator::setUseDirList(bool Value) {
    m_useDirList = Value;
    m_dirList = Value ? std::make_unique<StringList>() : nullptr;
}

// The base raises the events first, so a handler sees a file before it is in the list.
void FileIterator::foundFile(const std::string& FileName, const SearchRecord& SR) {
    DirectoryWalker::foundFile(FileName, SR);
    if (m_useFileList)
        m_fileList->push_back(FileName);
}

// A directory is listed after it has been searched, whether or not it held a matching file.
void FileIterator::processDir(const std::string& DirSpec) {
    DirectoryWalker::processDir(DirSpec);
    if (m_useDirList)
        m_dirList->push_back(currentDir());
}

} // namespace Varnolt
