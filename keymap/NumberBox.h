#pragma once

class QLineEdit;

namespace tovik::keymap {

// The values a number box takes.
struct BoxLimits {
    int minimum;
    int maximum;
};

// The value a box stands for. A value above the limit is corrected at once, as typing more digits
// cannot bring it back; one below it (an empty box, a leading 0) is left while the user types and
// corrected when the box is left.
int takeBoxValue(QLineEdit* box, BoxLimits limits);
void settleBox(QLineEdit* box, BoxLimits limits);
// Shows the value in the box; the box being typed in (`typingIn`) keeps what the user typed while it
// stands for the value.
void showBoxValue(QLineEdit* box, BoxLimits limits, int value, const QLineEdit* typingIn);

} // namespace tovik::keymap
