#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "HidBackend.h"
#include "TovikHWI/TovikWindow.h"
#include "tests/support/RecordingWindow.h"

namespace tovik::hwi::test {

using Payload = std::array<uint8_t, kPayloadSize>;
using Report = std::array<uint8_t, kReportSize>;

// What a scripted transport saw and will answer; shared so a test keeps it after handing
// the transport to a CKeyboardUtil.
struct Script {
    std::vector<Report> written;
    std::deque<Payload> replies;  // answered in order; when empty, reads time out
    int writesBeforeFailure = -1; // -1: never fails
    std::vector<int> readTimeouts;
};

// A transport that records every report written and answers reads from a queue.
class ScriptedTransport : public HidTransport {
public:
    explicit ScriptedTransport(std::shared_ptr<Script> script) : script(std::move(script)) {}

    bool write(std::span<const uint8_t> report) override {
        if (script->writesBeforeFailure == 0) return false;
        if (script->writesBeforeFailure > 0) --script->writesBeforeFailure;
        Report copy{};
        std::copy_n(report.begin(), std::min(report.size(), copy.size()), copy.begin());
        script->written.push_back(copy);
        return report.size() == kReportSize;
    }

    int read(std::span<uint8_t> report, int timeoutMs) override {
        script->readTimeouts.push_back(timeoutMs);
        if (script->replies.empty()) return 0;
        report[0] = 0;
        std::copy(script->replies.front().begin(), script->replies.front().end(), report.begin() + 1);
        script->replies.pop_front();
        return static_cast<int>(kReportSize);
    }

private:
    std::shared_ptr<Script> script;
};

// A payload from its leading bytes, the rest zero.
inline Payload payload(std::initializer_list<uint8_t> leading) {
    Payload p{};
    std::copy(leading.begin(), leading.end(), p.begin());
    return p;
}

// The payload part of a written report.
inline Payload payloadOf(const Report& report) {
    Payload p{};
    std::copy(report.begin() + 1, report.end(), p.begin());
    return p;
}

using tovik::test::PostedMessage;
using tovik::test::RecordingWindow;

} // namespace tovik::hwi::test
