/*
 * Writes output through a temporary file in the same folder, which a rename then puts at the final
 * path. CreateTempFileNextTo, MoveIntoPlace and RemoveTempFile do the steps and keep the interrupt
 * cleanup's list in line with the disk; PendingFile strings them together for a block of bytes,
 * Create first and Commit after. Whoever holds the temporary path ends by passing it to
 * MoveIntoPlace or RemoveTempFile. IsSameFile and ReadWholeFile stand apart and share no state
 * with this.
 */
#include "tools/render/PendingFile.h"

#include "tools/render/InterruptCleanup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tidewell {

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// For mix/out.wav the name is mix/.out.wav.part- plus six characters that mkstemp fills in, which
// is why it needs a writable, terminated copy. The umask is read by setting it, so it is set and
// put back; with 022 the file ends up as 0644.
int CreateTempFileNextTo(const std::string& path, std::string& tempPath, std::string& error) {
    const std::string pattern = FolderOf(path) + "/." + BaseNameOf(path) + ".part-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const InterruptHold hold; // an interruption removes the file once it exists
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = "cannot create '" + path + "': " + std::strerror(errno);
        return -1;
    }
    RegisterTempFile(name.data());
    // mkstemp makes the file private; the finished file gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    tempPath = name.data();
    return fd;
}

bool MoveIntoPlace(const std::string& tempPath, const std::string& path, std::string& error) {
    const InterruptHold hold;
    if (std::rename(tempPath.c_str(), path.c_str()) != 0) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        // The message is built first because removing the file may change errno. The InterruptHold
        // inside RemoveTempFile nests: it restores a mask that still blocks the signals.
        RemoveTempFile(tempPath);
        return false;
    }
    UnregisterTempFile(tempPath);
    return true;
}

void RemoveTempFile(const std::string& tempPath) {
    const InterruptHold hold;
    std::remove(tempPath.c_str());
    UnregisterTempFile(tempPath);
}

// Compares device and inode, so two spellings, a symbolic link or a hard link to one file match.
// False when either path does not exist.
bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

PendingFile::~PendingFile() {
    Discard();
}

void PendingFile::Discard() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (!tempPath.empty()) {
        RemoveTempFile(tempPath);
        tempPath.clear();
    }
}

bool PendingFile::Create(const std::string& path, std::string& error) {
    Discard();
    fd = CreateTempFileNextTo(path, tempPath, error);
    finalPath = path;
    return fd >= 0;
}

bool PendingFile::Commit(const std::vector<std::uint8_t>& bytes, std::string& error) {
    if (fd < 0) {
        error = "no file is open for '" + finalPath + "'";
        return false;
    }
    size_t done = 0;
    // write may take fewer bytes than offered, so the loop goes on from done. An empty bytes skips
    // it and commits an empty file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = "writing '" + finalPath + "' failed: " + std::strerror(errno);
            Discard();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    const int closed = ::close(fd);
    // Cleared before the check so that Discard does not close the same descriptor twice.
    fd = -1;
    if (closed != 0) {
        error = "writing '" + finalPath + "' failed: " + std::strerror(errno);
        Discard();
        return false;
    }
    const std::string temp = tempPath;
    tempPath.clear();
    return MoveIntoPlace(temp, finalPath, error);
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        error = "cannot read '" + path + "': it is a folder";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot read '" + path + "': " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    std::uint8_t buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart and has to be asked
    // before fclose. After a failure bytes holds what was read so far.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = "reading '" + path + "' failed";
        return false;
    }
    return true;
}

} // namespace tidewell
