#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tidewell {

// Files that appear only when complete: written under a temporary name in the same folder and
// renamed onto the final path at the end; removed when the end is not reached.

// Creates an empty temporary file next to path ("./.name.part-XXXXXX"); returns its descriptor,
// or -1 with a message.
int CreateTempFileNextTo(const std::string& path, std::string& tempPath, std::string& error);

// Creating, renaming and removing a temporary file also registers and unregisters it for
// removal on an interruption (InterruptCleanup.h).

// Renames tempPath onto path; on failure removes tempPath and gives a message.
bool MoveIntoPlace(const std::string& tempPath, const std::string& path, std::string& error);

// Removes a temporary file that is not wanted after all.
void RemoveTempFile(const std::string& tempPath);

// Whether both paths name one existing file (the same folder entry, or one reached through a
// symbolic or hard link).
bool IsSameFile(const std::string& a, const std::string& b);

// A small byte file created early (so that an unwritable folder fails before any work) and
// filled and moved into place at the end.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();

    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool Create(const std::string& path, std::string& error);
    bool IsOpen() const { return fd >= 0; }
    // Writes the bytes and moves the file into place.
    bool Commit(const std::vector<std::uint8_t>& bytes, std::string& error);

private:
    void Discard();

    int fd = -1;
    std::string finalPath;
    std::string tempPath;
};

// Reads a whole (small) file.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

} // namespace tidewell
