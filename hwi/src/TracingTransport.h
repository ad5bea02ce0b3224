#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "HidBackend.h"

namespace tovik::hwi {

// The report trace file: one line per report, "W " or "R " and the 65 bytes as lower-case
// hexadecimal. Shared by every transport opened while the trace is set.
class TraceSink {
public:
    // Replaces the file; nothing when it cannot be created (error says why).
    static std::shared_ptr<TraceSink> create(const std::string& path, std::string& error);
    ~TraceSink();
    TraceSink(const TraceSink&) = delete;
    TraceSink& operator=(const TraceSink&) = delete;

    void record(char direction, std::span<const uint8_t> report);
    // Closes the file; false, with error set, when a line or the close failed. Transports that
    // still hold the sink record nothing afterwards. A sink that goes unclosed tells that on the
    // standard error.
    [[nodiscard]] bool close(std::string& error);
    const std::string& path() const { return filePath; }

private:
    TraceSink(std::FILE* file, std::string path) : file(file), filePath(std::move(path)) {}
    std::mutex lock;
    std::FILE* file;
    std::string filePath;
    int writeError = 0; // the first failed write's errno
};

// One report as a trace line without its line end: direction, a space, 65 bytes in hex.
// Short reports are padded with zeros so that every line has the same width.
std::string traceLine(char direction, std::span<const uint8_t> report);

// Passes every report through and writes each one that went out or came in to the trace.
class TracingTransport : public HidTransport {
public:
    TracingTransport(std::unique_ptr<HidTransport> inner, std::shared_ptr<TraceSink> sink)
        : inner(std::move(inner)), sink(std::move(sink)) {}

    bool write(std::span<const uint8_t> report) override;
    int read(std::span<uint8_t> report, int timeoutMs) override;

private:
    std::unique_ptr<HidTransport> inner;
    std::shared_ptr<TraceSink> sink;
};

} // namespace tovik::hwi
