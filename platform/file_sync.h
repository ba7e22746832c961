#pragma once
// Putting what was written on the disk, so that a crash of the system (not
// of the program) cannot take it: a file's bytes, and the folder that holds
// its name.
#include <string>

namespace platform {

// Flushes the file's bytes: 0 or the errno.
int SyncFile(const std::string& path);

// Flushes the folder that holds path, so that a name put there (a rename)
// survives: 0 or the errno. While a FolderSyncBatch lives on this thread,
// the folder is only noted and 0 answered.
int SyncFolderOf(const std::string& path);

// A count writes a report beside each file: each folder is flushed once,
// when the last batch of the thread ends, instead of after every file put
// there. A folder whose flush fails then is not told: its files were
// written and flushed, only a crash before the next flush can take a name.
class FolderSyncBatch {
public:
    FolderSyncBatch();
    ~FolderSyncBatch();
    FolderSyncBatch(const FolderSyncBatch&) = delete;
    FolderSyncBatch& operator=(const FolderSyncBatch&) = delete;
};

}  // namespace platform
