/*
 * Reads a whole file into a string, but only after the descriptor has been checked to be a regular
 * file no larger than a limit. Every refusal or failure returns nothing and sets one line of error
 * text that names the file. The descriptor wrapper closes the file on every return path.
 */
#include "xml/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tovik {

namespace {

std::string quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// Whole mebibytes are shown in MiB and any other size in bytes. For example, 256<<20 gives "256
// MiB" and 1000 gives "1000 bytes".
std::string sizeText(std::size_t bytes) {
    return bytes % (std::size_t{1} << 20) == 0 ? std::to_string(bytes >> 20) + " MiB"
                                               : std::to_string(bytes) + " bytes";
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    // A negative fd means the open failed, so there is nothing to close.
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

std::optional<std::string> readInputFile(const std::filesystem::path& path, std::string& error,
                                         std::size_t limit) {
    const std::string shown = quoted(path);
    if (path.empty()) {
        error = "an empty file name names no file";
        return std::nullopt;
    }
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        error =
            errno == EISDIR ? shown + " is a folder" : "cannot open " + shown + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        error = "cannot read " + shown + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        error = shown + " is a folder";
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = shown + " is not a regular file";
        return std::nullopt;
    }
    // The size fstat reports is checked first, so an oversized file is refused without reading any
    // of it.
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        error = shown + " is larger than " + sizeText(limit) + " and is not read";
        return std::nullopt;
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    // A file that grows while it is read is read up to the limit and one byte more, to tell.
    for (;;) {
        // Once the buffer is full it grows by at most 64 KiB, and never past limit+1. A file of
        // exactly limit bytes fills limit bytes and then gets one spare byte, where read returns
        // 0. If a byte does arrive there, the buffer is full at limit+1 and the file is refused.
        if (done == bytes.size()) {
            if (bytes.size() > limit) {
                error = shown + " is larger than " + sizeText(limit) + " and is not read";
                return std::nullopt;
            }
            bytes.resize(std::min(limit + 1, bytes.size() + 65536));
        }
        const ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR) continue;
            error = "cannot read " + shown + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Drops the unused end of the buffer, left over after growing or because the file turned out
    // shorter than fstat said.
    bytes.resize(done);
    return bytes;
}

} // namespace tovik
