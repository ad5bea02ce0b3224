/*
 * Writes each HID report that a wrapped transport sends or receives as one hexadecimal line in a
 * shared trace file. TraceSink owns the FILE and a mutex, so transports on different threads can
 * record into one file. It keeps only the first write error, for close to report. TracingTransport
 * calls the inner transport first and records only the reports that succeeded.
 */
#include "TracingTransport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tovik::hwi {

std::shared_ptr<TraceSink> TraceSink::create(const std::string& path, std::string& error) {
    // An empty name is refused before fopen is called.
    if (path.empty()) {
        error = "no trace file name given";
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "cannot create the trace file \"" + path + "\": " + std::strerror(errno);
        return nullptr;
    }
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<TraceSink>(new TraceSink(file, path));
}

TraceSink::~TraceSink() {
    // A trace nobody closed ends with the program, and nobody is left to be told by a result.
    std::string error;
    // close is called only while the file is still open, so a sink that was already closed prints
    // nothing here.
    if (file && !close(error)) std::fprintf(stderr, "%s\n", error.c_str());
}

bool TraceSink::close(std::string& error) {
    std::lock_guard guard(lock);
    // The first error wins: a failing fclose does not overwrite an earlier write's errno.
    if (file && std::fclose(file) != 0 && writeError == 0) writeError = errno;
    file = nullptr;
    if (writeError == 0) return true;
    error = "cannot write the trace file \"" + filePath + "\": " + std::strerror(writeError);
    return false;
}

void TraceSink::record(char direction, std::span<const uint8_t> report) {
    // The line is built before taking the lock, so the lock covers only the file.
    std::string line = traceLine(direction, report);
    line.push_back('\n');
    std::lock_guard guard(lock);
    // Once the sink is closed, further records are dropped silently.
    if (!file) return;
    // Flushed per line so a trace shows everything up to a crash or a killed program.
    if ((std::fwrite(line.data(), 1, line.size(), file) != line.size() || std::fflush(file) != 0) &&
        writeError == 0)
        writeError = errno != 0 ? errno : EIO;
}

std::string traceLine(char direction, std::span<const uint8_t> report) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string line;
    line.reserve(2 + 2 * kReportSize);
    line.push_back(direction);
    line.push_back(' ');
    for (std::size_t i = 0; i < kReportSize; ++i) {
        // Bytes past kReportSize are cut off, and missing ones are written as 00. A 10-byte read
        // prints 10 bytes and then 55 zero pairs.
        const uint8_t byte = i < report.size() ? report[i] : 0;
        line.push_back(kHex[byte >> 4]);
        line.push_back(kHex[byte & 0x0F]);
    }
    return line;
}

bool TracingTransport::write(std::span<const uint8_t> report) {
    const bool ok = inner->write(report);
    // Failed writes are not traced.
    if (ok) sink->record('W', report);
    return ok;
}

int TracingTransport::read(std::span<uint8_t> report, int timeoutMs) {
    const int got = inner->read(report, timeoutMs);
    // Only the bytes actually received are traced; the count is capped at the buffer size.
    if (got > 0) sink->record('R', report.first(std::min(report.size(), static_cast<std::size_t>(got))));
    return got;
}

} // namespace tovik::hwi
