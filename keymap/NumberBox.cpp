/*
 * Turns the text of a number box into a value within its limits. boxValue reads the text, and
 * takeBoxValue clamps that value and rewrites the text only when it is over the maximum. settleBox
 * rewrites any text that differs from the clamped value. showBoxValue writes a value in, except
 * into the box being typed in while that box already stands for the value.
 */
#include "keymap/NumberBox.h"

#include <QLineEdit>
#include <algorithm>

namespace tovik::keymap {

namespace {

// An empty box counts as 0; any other text that is not a number, such as a digit string too long
// to parse, counts as 1,000,000, as does a parsed value above that, so "2500000" gives 1,000,000.
int boxValue(const QString& text) {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok) return text.isEmpty() ? 0 : 1'000'000;
    return v > 1'000'000 ? 1'000'000 : static_cast<int>(v);
}

// Whether the box already shows the value, perhaps as the user left it while typing.
bool boxShows(const QLineEdit* box, BoxLimits limits, int value) {
    return std::clamp(boxValue(box->text()), limits.minimum, limits.maximum) == value;
}

} // namespace

int takeBoxValue(QLineEdit* box, BoxLimits limits) {
    const int value = boxValue(box->text());
    if (value > limits.maximum) box->setText(QString::number(limits.maximum));
    return std::clamp(value, limits.minimum, limits.maximum);
}

void settleBox(QLineEdit* box, BoxLimits limits) {
    const QString settled = QString::number(takeBoxValue(box, limits));
    if (box->text() != settled) box->setText(settled);
}

void showBoxValue(QLineEdit* box, BoxLimits limits, int value, const QLineEdit* typingIn) {
    const QString text = QString::number(value);
    // With limits 1..100 and value 5, the box being typed in that holds "05" is left alone because
    // it clamps to 5, while any other box holding "05" is rewritten to "5".
    if (box->text() != text && (box != typingIn || !boxShows(box, limits, value))) box->setText(text);
}

} // namespace tovik::keymap
