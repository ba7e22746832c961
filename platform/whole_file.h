#pragma once
// Reading a file whole, and writing one whole or not at all: the bytes go to
// a temporary file in the same folder, which is flushed and renamed over the
// old one only when every byte was written. Until then, and whenever a step
// fails, the old file stays as it was. An existing file keeps its
// permissions, and one that may not be written is refused; a symbolic link
// is followed, not replaced; a target that is not a regular file (a pipe, a
// terminal, a device) is written directly, and a name of one of the
// process's descriptors (/dev/stdout) writes to that descriptor. A new
// file takes the mode the umask leaves of 0666, as any file a program
// makes. The temporary file of a write in progress (".name.tallyleaf-XXXXXX"
// beside the file) is removed when a termination signal ends the program
// (see temporary_files.h); a power cut or a kill leaves it.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// 0 on success, else the errno of the call that failed. Only a regular
// file is read: a folder answers EISDIR, anything else (a pipe, a device, a
// socket) EACCES, and a pipe with no writer cannot hold the caller.
int ReadFileContents(const std::string& path, std::string& contents);

// What the path may name. A file the user names may be a pipe, a terminal
// or a device, which is then written directly; the program's own state
// files (the registry, setup.ini, environment.sh) are regular files only,
// and anything else standing at their path is refused with EACCES before it
// is opened, as their readers refuse it.
enum class Target { AnyFile, RegularFile };

// Whether the new file is flushed to the disk before it takes the old one's
// place. Without it a crash of the system (not of the program) can leave an
// empty file; values that are published again and again need not pay for it.
enum class Durability { Synced, Unsynced };

// A file written in pieces (during a count, say) and put in place at the
// end. Writes are buffered; the first failure is kept and reported by
// Commit. Destroying a writer that was not committed discards what it wrote.
class WholeFileWriter {
public:
    WholeFileWriter() = default;
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // 0, or the errno of the step that failed (nothing is then open). A
    // writer that is open already discards what it held first.
    int Open(const std::string& path, Target target = Target::AnyFile);
    bool IsOpen() const { return stream_ != nullptr; }
    const std::string& Path() const { return path_; }

    // The stream the pieces go to, for formatted output; null when not open.
    std::FILE* Stream() const { return stream_; }
    void Write(std::string_view bytes);
    // True once a write failed; nothing further needs to be written then.
    bool Failed() const { return stream_ && std::ferror(stream_); }
    // The bytes written so far.
    long Size() const;

    // Puts the file in place: 0, or the errno of the first failed step (the
    // old file is then untouched and the temporary file gone).
    int Commit(Durability durability = Durability::Synced);
    // Drops what was written; the old file stays.
    void Discard();

private:
    int Adopt(int fd);  // the stream over fd, or the errno (fd closed)
    // Makes tempPath_ beside target_: the descriptor, or -errno. keptMode
    // is the old file's mode, or -1 for a new file.
    int CreateTemporary(int keptMode);
    void RemoveTemporary();

    std::FILE* stream_ = nullptr;
    int writeError_ = 0;    // of the first Write that failed
    std::string path_;      // as given, for messages
    std::string tempPath_;  // empty when the target is written directly
    int tempSlot_ = -1;     // tempPath_'s entry among the files a signal removes
    std::string target_;    // the file that gets the bytes, links followed
};

// The temporary files that writes of the file at path (links followed) left
// beside it when they were cut short. Only while no write of the file can
// be under way (under its lock) are they surely unfinished.
std::vector<std::string> UnfinishedCopiesOf(const std::string& path);

// Writes the file whole: 0 on success, else the errno of the step that
// failed (the old file is then untouched and no temporary file is left).
int ReplaceFileContents(const std::string& path, std::string_view contents,
                        Durability durability = Durability::Synced, Target target = Target::AnyFile);

}  // namespace platform
