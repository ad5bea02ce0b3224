/*
 * Creates the editor's shared child widgets on the window: two digit-only number boxes, a hidden
 * rename box that refuses names entryNameProblem rejects, a read-only keys box, and two hidden
 * vertical skin scroll bars. All take the skin's edit font and a palette built from the skin's
 * edit brush and colours. Every widget is parented to the window, which deletes them with it.
 */
#include "keymap/EditorWidgets.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

#include "model/EntryName.h"
#include "skin/KeyMapLayout.h"
#include "skin/ScrollBarSkinLayout.h"
#include "skin/SkinColor.h"
#include "skin/SkinResources.h"
#include "skin/SkinScrollBar.h"

namespace km = tovik::layout::keymap;

namespace tovik::keymap {

namespace {

// A typed or pasted name that a profile could not keep is not taken.
class EntryNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& text, int&) const override {
        // There is no Intermediate state, so an edit that leaves the name unacceptable is refused
        // outright, keystroke by keystroke.
        return entryNameProblem(text.toStdString()) ? Invalid : Acceptable;
    }
};

} // namespace

EditorWidgets createEditorWidgets(QWidget& window, const SkinResources& resources) {
    EditorWidgets widgets;
    const QFont& font = resources.fontEntry(km::kEditFont);
    QPalette palette;
    palette.setBrush(QPalette::Base, resources.editBrush());
    palette.setColor(QPalette::Window, toColor(km::kEditTextBackground));
    palette.setColor(QPalette::Text, toColor(km::kEditText));
    palette.setColor(QPalette::Highlight, QColor(255, 111, 0));
    palette.setColor(QPalette::HighlightedText, toColor(km::kEditTextBackground));
    // One validator, parented to the window, serves both number boxes; it accepts empty text too.
    auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), &window);

    auto makeEdit = [&](const layout::Rect& r) {
        auto* edit = new QLineEdit(&window);
        edit->setFont(font);
        edit->setPalette(palette);
        edit->setFrame(false);
        edit->setGeometry(r.left, r.top, r.width(), r.height());
        return edit;
    };
    // A box that does not apply (the count outside "times" play, the interval with recorded delays)
    // reads as off.
    const QPalette renamePalette = palette;
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(110, 110, 110));
    widgets.count = makeEdit(km::kCountEditRect);
    widgets.count->setValidator(digits);
    widgets.interval = makeEdit(km::kIntervalEditRect);
    widgets.interval->setValidator(digits);
    // The rename box starts at 10 by 10 at the origin; its place and size are set when a row is
    // renamed.
    QLineEdit* rename = widgets.rename = makeEdit({0, 0, 10, 10});
    rename->setPalette(renamePalette);
    rename->setValidator(new EntryNameValidator(rename));
    rename->setAlignment(Qt::AlignCenter);
    rename->hide();
    rename->setEnabled(false);

    auto* keysBox = widgets.keysBox = new QPlainTextEdit(&window);
    keysBox->setReadOnly(true);
    // The keys box only shows text: no selection, no focus, no scroll bars.
    keysBox->setTextInteractionFlags(Qt::NoTextInteraction);
    keysBox->setFont(font);
    keysBox->setPalette(palette);
    keysBox->setFrameShape(QFrame::NoFrame);
    keysBox->setFocusPolicy(Qt::NoFocus);
    keysBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keysBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const auto& k = km::kKeysBoxRect;
    keysBox->setGeometry(k.left, k.top, k.width(), k.height());

    const QPixmap& skin = resources.picture(layout::scroll_bar_skin::kPicture);
    for (CSkinScrollBar** bar : {&widgets.catalogueBar, &widgets.contentBar}) {
        *bar = new CSkinScrollBar(Qt::Vertical, &window);
        (*bar)->setSkin(skin);
        (*bar)->setSkin(resources.pictureAt(layout::scroll_bar_skin::kPicture, 2));
        (*bar)->hide();
    }
    return widgets;
}

} // namespace tovik::keymap
