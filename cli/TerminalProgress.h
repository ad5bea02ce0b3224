#pragma once

#include <cstdio>
#include <string>

#include "TovikHWI/TovikWindow.h"

namespace tovik::cli {

// Follows a transfer's progress messages: draws a bar on standard error when it is a
// terminal, and remembers how far the transfer got either way.
class TerminalProgress : public TovikWindow {
public:
    // `total` is the value the last progress message carries (167 for keys, 150 for firmware); with no
    // `out` nothing is drawn. A part of the transfer that is not the transfer itself (the read before the
    // first write) draws its own bar under its own label; the counts start again after it.
    TerminalProgress(std::string label, int total, std::FILE* out = stderr);
    ~TerminalProgress() override;

    void post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // Number of progress messages seen, and the last value.
    int steps() const { return steps_; }
    int last() const { return last_; }
    // Ends the bar's line, if one was drawn.
    void finish();

private:
    void draw();

    std::string label_;
    std::string mainLabel_;
    int total_;
    std::FILE* out_;
    bool enabled_;
    bool drawn_ = false;
    int steps_ = 0;
    int last_ = -1;
};

} // namespace tovik::cli
