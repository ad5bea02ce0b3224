#include "LumarApp.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>

#include "SkinPictures.h"

CLumarApp::CLumarApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tovik"));
    createFonts();
    setFont(fonts_[13]);
    // Every start is in Chinese; the language is never saved.
    state_.language = "zh-CN";
}

CLumarApp::~CLumarApp() {
    releaseResources();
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
    for (const auto& spec : tovik::layout::kPictures) {
        QPixmap pixmap(QStringLiteral(":/pictures/%1.png").arg(spec.id));
        if (pixmap.isNull() || pixmap.width() != spec.size.width || pixmap.height() != spec.size.height) {
            releaseResources();
            return QStringLiteral(
                       "界面资源文件已损坏：%1（图片 %2）\nThe interface resource file is damaged: %1 "
                       "(picture %2)")
                .arg(shown)
                .arg(spec.id);
        }
        pictures_[spec.id] = pixmap;
    }
    return std::nullopt;
}

void CLumarApp::releaseResources() {
    pictures_.clear();
    if (!bundlePath_.isEmpty()) {
        QResource::unregisterResource(bundlePath_);
        bundlePath_.clear();
    }
}

const QPixmap& CLumarApp::picture(int id) const {
    static const QPixmap none;
    const auto it = pictures_.find(id);
    return it == pictures_.end() ? none : it->second;
}

const QFont& CLumarApp::fontEntry(int index) const {
    return fonts_[static_cast<std::size_t>(index >= 0 && index < kFontCount ? index : 0)];
}
