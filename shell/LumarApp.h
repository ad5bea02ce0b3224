#pragma once

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <array>
#include <future>
#include <map>
#include <optional>
#include <span>

#include "TovikHWI/LumarHWI.h"
#include "model/AppState.h"
#include "shell/Translations.h"
#include "skin/SkinResources.h"

// The application object: the drawing resources every window shares and the program's configuration.
class CLumarApp : public QApplication, public SkinResources {
    Q_OBJECT
public:
    static constexpr int kFontCount = 20;
    // A face with Chinese glyphs, so both languages render with the same metrics.
    static constexpr const char* kFontFace = "WenQuanYi Micro Hei";
    static constexpr const char* kBundleName = "TovikRES.rcc";

    CLumarApp(int& argc, char** argv);
    ~CLumarApp() override;

    static CLumarApp* instance() { return qobject_cast<CLumarApp*>(QCoreApplication::instance()); }

    // Registers the picture bundle and loads every picture the windows need. On failure answers the
    // reason in both languages and leaves no bundle registered.
    std::optional<QString> loadResources(const QString& bundlePath);
    // Decodes pictures on worker threads so they are ready when a window first draws them.
    void prefetchPictures(std::span<const int> ids, int scale = 1);
    // Start-up before the main window: the bundle, the main window's pictures, the key tables and the
    // language. On failure answers the reason in both languages.
    std::optional<QString> prepare(const QString& bundlePath);
    // The bundle beside the program.
    static QString defaultBundlePath();
    void releaseResources();

    // A picture by resource id, decoded on first use; a null pixmap when the bundle has none.
    const QPixmap& picture(int id) const override { return pictureAt(id, 1); }
    const QPixmap& pictureAt(int id, int scale) const override;
    // Entry i has a character height of i pixels (entry 0: the face's default height).
    const QFont& fontEntry(int index) const override;
    const QBrush& editBrush() const override { return editBrush_; }

    // The configuration and the keyboard live side by side for the program's whole run.
    tovik::AppState& state() { return state_; }
    CLumarHWI& device() { return device_; }
    const std::string& language() const override { return state_.language; }
    // Brings Qt's own texts (standard buttons, dialogs, context menus) to the current language.
    void followLanguage() override;

    // The setting that reads what a keyboard holds before the first write to it and keeps it, when no copy
    // of it is kept yet; on unless the user turned it off. Kept in the program's settings file.
    static bool readBeforeFirstWrite();
    static void setReadBeforeFirstWrite(bool on);

private:
    void createFonts();

    tovik::AppState state_;
    CLumarHWI device_;
    Translations translations_;
    bool toldMissingCatalogue_ = false;
    static QString picturePath(int id, int scale);

    struct Picture {
        QSize size; // in logical pixels, as the windows are laid out
        std::optional<QPixmap> pixmap;
        std::shared_future<QImage> pending; // a prefetch under way
    };
    // By resource id and scale.
    mutable std::map<std::pair<int, int>, Picture> pictures_;
    std::array<QFont, kFontCount> fonts_;
    QBrush editBrush_{QColor(45, 45, 45)};
    QString bundlePath_;
};
