#pragma once

// The walker as a window uses it: its flags as properties, and optional
// lists of what it reported.

#include "walker/alldirs.h"

#include <memory>
#include <string>
#include <vector>

namespace walker {

class TFileIterator : public TRunDirs {
public:
    using TStringList = std::vector<std::string>;

    // Each list exists only while its option is on; switching an option on
    // starts an empty list. Walks do not clear the lists.
    bool UseFileList() const { return FUseFileList; }
    void SetUseFileList(bool Value);
    bool UseDirList() const { return FUseDirList; }
    void SetUseDirList(bool Value);
    // Null while the option is off.
    const TStringList* FileList() const { return FFileList.get(); }
    const TStringList* DirList() const { return FDirList.get(); }

    // Run clears the flag when it starts, so setting it between walks has no
    // effect on the next one.
    bool CancelSearch() const { return FCancelSearch; }
    void SetCancelSearch(bool Value) { FCancelSearch = Value; }
    bool IterateSubDirs() const { return FIterateSubDirs; }
    void SetIterateSubDirs(bool Value) { FIterateSubDirs = Value; }

protected:
    void FoundFile(const std::string& FileName, const TSearchRec& SR) override;
    void ProcessDir(const std::string& DirSpec) override;

private:
    std::unique_ptr<TStringList> FFileList;
    std::unique_ptr<TStringList> FDirList;
    bool FUseFileList = false;
    bool FUseDirList = false;
};

} // namespace walker
