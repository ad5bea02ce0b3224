/*
 * Draws a text progress bar from a transfer's window messages, and keeps the count and last value
 * for callers. A stage message closes any drawn bar, switches the label and resets the counts.
 * Each progress message then records its value and redraws when out is a terminal. The destructor
 * calls finish, so the line of a drawn bar is ended even if no caller does.
 */
#include "cli/TerminalProgress.h"

#include <unistd.h>

#include <algorithm>

#include "device_ops/TransferCopies.h"

namespace tovik::cli {

namespace {
constexpr int kBarWidth = 40;
constexpr const char* kFirstReadLabel = "Keeping what the keyboard holds before the first write";
} // namespace

TerminalProgress::TerminalProgress(std::string label, int total, std::FILE* out)
    : label_(label), mainLabel_(std::move(label)), total_(std::max(total, 1)), out_(out),
      enabled_(out != nullptr && isatty(fileno(out)) == 1) {}

TerminalProgress::~TerminalProgress() {
    finish();
}

void TerminalProgress::post(uint32_t message, uintptr_t wParam, intptr_t) {
    if (message == WM_TRANSFER_STAGE) {
        finish();
        // Any stage other than the read before the first write goes back to the main label.
        label_ = wParam == static_cast<uintptr_t>(TransferStage::ReadBeforeFirstWrite) ? kFirstReadLabel
                                                                                       : mainLabel_;
        steps_ = 0;
        last_ = -1;
        return;
    }
    if (message != WM_TRANSFER_PROGRESS) return;
    ++steps_;
    // wParam carries the progress value.
    last_ = static_cast<int>(wParam);
    if (enabled_) draw();
}

void TerminalProgress::draw() {
    // Values run from 0 or 1 up to total; counting from -1 makes both kinds end at 100 %.
    const int done = std::clamp(last_ + 1, 0, total_ + 1);
    // Example: total 167, last 83: done 84, filled 84*40/168 = 20, percent 8400/168 = 50.
    const int filled = done * kBarWidth / (total_ + 1);
    std::fprintf(out_, "\r%s [%s%s] %3d%%", label_.c_str(), std::string(filled, '#').c_str(),
                 std::string(kBarWidth - filled, ' ').c_str(), done * 100 / (total_ + 1));
    std::fflush(out_);
    drawn_ = true;
}

void TerminalProgress::finish() {
    // With nothing drawn there is no line to end, so finish may be called any number of times.
    if (!drawn_) return;
    std::fputc('\n', out_);
    std::fflush(out_);
    drawn_ = false;
}

} // namespace tovik::cli
