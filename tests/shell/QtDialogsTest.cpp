// Qt's own dialogs, menus and tooltips: the interface language and the program's look.
#include <QColorDialog>
#include <QFileDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "TovikHWI/DeviceSelection.h"
#include "shell/DarkPalette.h"
#include "shell/LumarApp.h"
#include "shell/LumarDlg.h"
#include "shell/Translations.h"
#include "skin/MainWindowLayout.h"
#include "skin/SkinPalette.h"
#include "tests/support/WindowTestSupport.h"

namespace mw = tovik::layout::main_window;

namespace {

// Dereferences CLumarApp::instance(), so the application object must exist before any caller uses
// it.
CLumarApp& app() {
    return *CLumarApp::instance();
}

// Builds a message box that is never shown and reads one standard button's text, which shows
// whether Qt's catalogue is loaded; parent may be null.
QString standardButton(QWidget* parent, QMessageBox::StandardButton which) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tovik"), QStringLiteral("?"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Save, parent);
    return box.button(which)->text();
}

// The default title of a save-mode file dialog, read without showing it.
QString saveDialogTitle() {
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return dialog.windowTitle();
}

QString colourChooserTitle() {
    QColorDialog dialog;
    return dialog.windowTitle();
}

// Reads the Copy entry of a line edit's standard context menu; the menu is deleted when the
// unique_ptr goes.
QString copyInContextMenu() {
    QLineEdit field;
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    // Undo, Redo, a separator, Cut, then Copy; the shortcut follows a tab.
    const auto actions = menu->actions();
    // With fewer than five entries the result is empty; otherwise the text before the tab, so
    // "&Copy\tCtrl+C" gives "&Copy".
    return actions.size() > 4 ? actions[4]->text().section(u'\t', 0, 0) : QString();
}

// The main window on the virtual keyboard; its language control is clicked as a user would.
class QtDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadTestBundle());
        // Closes any device a previous test left open before the virtual keyboard is selected.
        app().device().__closeDev();
        std::string error;
        ASSERT_TRUE(SelectVirtualKeyboard("", error)) << error;
        // As start-up does: the key tables set the language, Qt's texts follow.
        app().state().buildKeyTables();
        // Qt's own texts must follow the language before the window is built.
        app().followLanguage();
        window = std::make_unique<CLumarDlg>(app().state(), app().device(), app());
        // initialise must succeed before the window is shown.
        ASSERT_TRUE(window->initialise());
        window->show();
    }
    void TearDown() override {
        // Clicks back to zh-CN if a test left English on, so the next test starts in Chinese.
        if (window && app().state().language != "zh-CN") clickLanguage();
        window.reset();
        app().device().__closeDev();
    }
    void clickLanguage() {
        for (const auto& c : mw::commands()) {
            // Clicks 10 right of and 8 below the language command's top-left corner, inside its
            // rectangle.
            if (c.id == mw::kLanguage) click(*window, {c.rect.left + 10, c.rect.top + 8});
        }
    }

    std::unique_ptr<CLumarDlg> window;
};

// One Qt text to check: how to read it from a widget, and its expected Chinese and English forms.
struct QtText {
    const char* what;
    std::function<QString(QWidget* owner)> read;
    const char* zh;
    const char* en;
};

const QtText kQtTexts[] = {
    {"OK button", [](QWidget* w) { return standardButton(w, QMessageBox::Ok); }, "确定", "OK"},
    {"Cancel button", [](QWidget* w) { return standardButton(w, QMessageBox::Cancel); }, "取消", "Cancel"},
    {"Save button", [](QWidget* w) { return standardButton(w, QMessageBox::Save); }, "保存", "Save"},
    {"save dialog title", [](QWidget*) { return saveDialogTitle(); }, "另存为", "Save As"},
    {"colour chooser title", [](QWidget*) { return colourChooserTitle(); }, "选择颜色", "Select Color"},
    {"context menu Copy", [](QWidget*) { return copyInContextMenu(); }, "复制(&C)", "&Copy"},
};

// Each text is read at start in Chinese, after one click in English, and after a second click back
// in Chinese.
TEST_F(QtDialogs, SpeakTheInterfaceLanguageAndFollowItsSwitchBothWays) {
    for (const auto& t : kQtTexts)
        EXPECT_EQ(t.read(window.get()), QString::fromUtf8(t.zh)) << t.what << " at start";
    clickLanguage();
    ASSERT_EQ(app().state().language, "en-US");
    for (const auto& t : kQtTexts)
        EXPECT_EQ(t.read(window.get()), QString::fromUtf8(t.en)) << t.what << " after the switch";
    clickLanguage();
    ASSERT_EQ(app().state().language, "zh-CN");
    for (const auto& t : kQtTexts)
        EXPECT_EQ(t.read(window.get()), QString::fromUtf8(t.zh)) << t.what << " after switching back";
}

// Over an empty folder zh-CN fails for want of its catalogue, en-US needs none, and an unknown
// language fails, leaving en-US as the language.
TEST(Translations, AMissingCatalogueIsReportedAndEnglishNeedsNone) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    Translations translations(empty.path());
    EXPECT_FALSE(translations.apply("zh-CN"));
    // The path is the folder plus qtbase_ and the language with an underscore, so zh-CN gives
    // qtbase_zh_CN.qm.
    EXPECT_EQ(translations.catalogueFor("zh-CN"), empty.filePath(QStringLiteral("qtbase_zh_CN.qm")));
    EXPECT_TRUE(translations.apply("en-US"));
    EXPECT_TRUE(translations.catalogueFor("en-US").isEmpty());
    EXPECT_FALSE(translations.apply("fr-FR"));
    EXPECT_EQ(translations.language(), "en-US");
    // The application's own catalogue is untouched.
    EXPECT_EQ(standardButton(nullptr, QMessageBox::Ok), QStringLiteral("确定"));
    // The default directory does hold the Chinese catalogue.
    EXPECT_TRUE(QFileInfo::exists(Translations(Translations::defaultDirectory()).catalogueFor("zh-CN")));
}

// Dark: the mean lightness of a picture, 0..255.
int meanLightness(const QImage& image) {
    long long sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += QColor(image.pixel(x, y)).lightness();
    }
    // The divisor is at least 1, so an empty image gives 0 rather than a division by zero.
    return static_cast<int>(sum / std::max(1LL, static_cast<long long>(image.width()) * image.height()));
}

// The dark palette takes the skin's colours, tooltips share it, and native dialogs are off, so Qt
// draws its own dialogs with this palette and the program's font.
TEST(DarkLook, QtsDialogsMenusAndTooltipsTakeTheSkinsColoursAndTheProgramsFont) {
    using tovik::skin::kP;
    const QPalette palette = darkPalette();
    EXPECT_EQ(palette.color(QPalette::Window), kP.panelTop);
    EXPECT_EQ(palette.color(QPalette::ButtonText), kP.glyph);
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), palette.color(QPalette::ToolTipBase));
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tovik"), QStringLiteral("无法读取配置文件"),
                    QMessageBox::Ok);
    QFileDialog files;
    QColorDialog colours;
    QMenu menu;
    menu.addAction(QStringLiteral("关闭"));
    QWidget* shown[] = {&box, &files, &colours, &menu};
    // Each widget is sized, checked for palette and font, and grabbed; a mean lightness below 90
    // of 255 counts as dark.
    for (QWidget* w : shown) {
        // Gives the widget a size before grab renders it.
        w->adjustSize();
        SCOPED_TRACE(w->metaObject()->className());
        EXPECT_EQ(w->palette().color(QPalette::Window), kP.panelTop);
        EXPECT_EQ(w->palette().color(QPalette::Text), kP.glyph);
        EXPECT_EQ(QFontInfo(w->font()).family(), QString::fromLatin1(CLumarApp::kFontFace));
        // Drawn dark, not in a desktop theme's light colours.
        EXPECT_LT(meanLightness(w->grab().toImage()), 90);
    }
}

} // namespace
