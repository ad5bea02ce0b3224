#include "shell/LumarApp.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QResource>
#include <QScreen>
#include <QSettings>
#include <QtEndian>
#include <cstring>

#include "facts/KeyboardFacts.h"
#include "shell/DarkPalette.h"
#include "skin/SkinPictures.h"

CLumarApp::CLumarApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tovik"));
    // The Wayland app id: compositors find the program's name and icon through its desktop file.
    setDesktopFileName(QStringLiteral("tovik"));
    createFonts();
    setFont(fonts_[13]);
    applyDarkLook(*this);
    // Every start is in Chinese; the language is never saved.
    state_.language = tovik::kChinese;
    followLanguage();
}

void CLumarApp::followLanguage() {
    if (translations_.language() == state_.language) return;
    if (translations_.apply(state_.language) || toldMissingCatalogue_) return;
    // Nothing breaks without the catalogue, but Qt's dialogs would speak English unannounced.
    toldMissingCatalogue_ = true;
    qWarning("Tovik: Qt's catalogue %s is missing (package qt6-translations-l10n); Qt's own dialogs stay "
             "in English.",
             qPrintable(translations_.catalogueFor(state_.language)));
}

CLumarApp::~CLumarApp() {
    releaseResources();
}

namespace {

// $XDG_CONFIG_HOME/tovik/Tovik.conf
QSettings programSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tovik"),
                     QStringLiteral("Tovik"));
}

const QString kReadBeforeFirstWrite = QStringLiteral("keyboardCopies/readBeforeFirstWrite");

// The size a picture of the bundle declares, read from the PNG header where the bundle holds the file
// as it is; an invalid size when it is no picture.
QSize declaredSize(const QString& path) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR";
    constexpr qint64 kHeader = 24; // the signature, the header chunk's length and type, width, height
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression &&
        resource.size() >= kHeader) {
        const uchar* data = resource.data();
        if (std::memcmp(data, kSignature, sizeof kSignature - 1) != 0) return {};
        return QSize(qFromBigEndian<qint32>(data + 16), qFromBigEndian<qint32>(data + 20));
    }
    QImageReader reader(path);
    return reader.canRead() ? reader.size() : QSize();
}

} // namespace

bool CLumarApp::readBeforeFirstWrite() {
    return programSettings().value(kReadBeforeFirstWrite, true).toBool();
}

void CLumarApp::setReadBeforeFirstWrite(bool on) {
    QSettings settings = programSettings();
    settings.setValue(kReadBeforeFirstWrite, on);
}

void CLumarApp::createFonts() {
    QFont base(QString::fromLatin1(kFontFace));
    base.setStyleHint(QFont::SansSerif);
    fonts_[0] = base;
    for (int i = 1; i < kFontCount; ++i) {
        fonts_[i] = base;
        fonts_[i].setPixelSize(i);
    }
}

QString CLumarApp::defaultBundlePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kBundleName));
}

std::optional<QString> CLumarApp::loadResources(const QString& bundlePath) {
    releaseResources();
    const QString shown = QDir::toNativeSeparators(bundlePath);
    if (!QFileInfo(bundlePath).isFile()) {
        return QStringLiteral("找不到界面资源文件：%1\nThe interface resource file was not found: %1")
            .arg(shown);
    }
    if (!QResource::registerResource(bundlePath)) {
        return QStringLiteral("界面资源文件已损坏：%1\nThe interface resource file is damaged: %1")
            .arg(shown);
    }
    bundlePath_ = bundlePath;
    // Only the headers are read here; a picture is decoded when a window first draws it, so start-up
    // pays for the main window's pictures alone.
    for (const auto& row : tovik::layout::kPictures) {
        const QSize size = declaredSize(picturePath(row.id, 1));
        if (size.width() != row.size.width || size.height() != row.size.height) {
            releaseResources();
            return QStringLiteral(
                       "界面资源文件已损坏：%1（图片 %2）\nThe interface resource file is damaged: %1 "
                       "(picture %2)")
                .arg(shown)
                .arg(row.id);
        }
        // The denser pictures are checked when first drawn: one that is missing or of the wrong size
        // gives way to the scale-1 picture.
        for (const int scale : tovik::layout::kPictureScales)
            pictures_.emplace(std::pair(row.id, scale), Picture{size, {}, {}});
    }
    return std::nullopt;
}

QString CLumarApp::picturePath(int id, int scale) {
    return QStringLiteral(":/") + QString::fromStdString(tovik::layout::picturePath(id, scale));
}

void CLumarApp::releaseResources() {
    // Prefetches still running finish before the bundle they read goes away.
    for (auto& [id, picture] : pictures_) {
        if (picture.pending.valid()) picture.pending.wait();
    }
    pictures_.clear();
    if (!bundlePath_.isEmpty()) {
        QResource::unregisterResource(bundlePath_);
        bundlePath_.clear();
    }
}

const QPixmap& CLumarApp::pictureAt(int id, int scale) const {
    static const QPixmap none;
    const auto it = pictures_.find({id, scale});
    if (it == pictures_.end()) return scale == 1 ? none : pictureAt(id, 1);
    Picture& picture = it->second;
    if (!picture.pixmap) {
        QImage image = picture.pending.valid() ? picture.pending.get() : QImage(picturePath(id, scale));
        picture.pending = {};
        if (image.size() != picture.size * scale) image = QImage();
        image.setDevicePixelRatio(scale);
        picture.pixmap = QPixmap::fromImage(std::move(image));
    }
    if (picture.pixmap->isNull() && scale != 1) return pictureAt(id, 1);
    return *picture.pixmap;
}

void CLumarApp::prefetchPictures(std::span<const int> ids, int scale) {
    for (int id : ids) {
        const auto it = pictures_.find({id, scale});
        if (it == pictures_.end() || it->second.pixmap || it->second.pending.valid()) continue;
        it->second.pending =
            std::async(std::launch::async, [path = picturePath(id, scale)] { return QImage(path); });
    }
}

std::optional<QString> CLumarApp::prepare(const QString& bundlePath) {
    if (auto error = loadResources(bundlePath)) return error;
    // The first paint of the main window needs its background and, for the marked keys, its selected
    // picture; the two decode side by side while the window is built.
    namespace mw = tovik::layout::main_window;
    static constexpr int kFirstPaint[] = {mw::kSelectedPicture, mw::kBackgroundPicture};
    // Pictures of the density the main window opens at; the scale-1 background gives the mask.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int scale = tovik::layout::pictureScaleFor(screen ? screen->devicePixelRatio() : 1.0);
    prefetchPictures(kFirstPaint, scale);
    if (scale != 1) prefetchPictures(std::span(kFirstPaint).last(1), 1);
    state_.buildKeyTables();
    followLanguage();
    return std::nullopt;
}

const QFont& CLumarApp::fontEntry(int index) const {
    return fonts_[static_cast<std::size_t>(index >= 0 && index < kFontCount ? index : 0)];
}
