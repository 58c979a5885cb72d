/*
 * Extends the walker with optional lists of every reported file and directory, each filled after
 * the base class has raised its event.
 */
#include "walker/fileiter.h"

namespace walker {

void TFileIterator::SetUseFileList(bool Value) {
    FUseFileList = Value;
    // Switching the option, on or off, drops any list gathered so far.
    FFileList = Value ? std::make_unique<TStringList>() : nullptr;
}

void TFileIterator::SetUseDirList(bool Value) {
    FUseDirList = Value;
    FDirList = Value ? std::make_unique<TStringList>() : nullptr;
}

void TFileIterator::FoundFile(const std::string& FileName, const TSearchRec& SR) {
    TRunDirs::FoundFile(FileName, SR);
    if (FUseFileList)
        FFileList->push_back(FileName);
}

void TFileIterator::ProcessDir(const std::string& DirSpec) {
    TRunDirs::ProcessDir(DirSpec);
    if (FUseDirList)
        FDirList->push_back(CurDir());
}

} // namespace walker
