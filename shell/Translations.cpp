/*
 * Maps interface language codes to Qt locale names and swaps Qt's translator on the application.
 * The object owns the installed QTranslator. apply removes the previous translator before it loads
 * the next, so at most one of them is installed at a time. The destructor removes the translator
 * again, but only while an application instance still exists.
 */
#include "shell/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <array>

#include "facts/KeyboardFacts.h"

namespace {

struct QtLanguage {
    std::string_view code; // the interface language code
    const char* locale;    // Qt's locale name
    bool catalogue;        // Qt's source texts are English: only other languages need one
};

constexpr std::array kQtLanguages{
    QtLanguage{tovik::kChinese, "zh_CN", true},
    QtLanguage{tovik::kEnglish, "en_US", false},
};

// A linear search over the table. An unknown code gives null, which makes apply return false and
// catalogueFor return an empty string.
const QtLanguage* find(const std::string& code) {
    for (const auto& language : kQtLanguages) {
        if (code == language.code) return &language;
    }
    return nullptr;
}

} // namespace

QString Translations::defaultDirectory() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

Translations::Translations(QString directory) : directory_(std::move(directory)) {}

Translations::~Translations() {
    // The translator is removed only while the application object still exists, because
    // removeTranslator is a static call on it.
    if (translator_ && QCoreApplication::instance()) QCoreApplication::removeTranslator(translator_.get());
}

QString Translations::catalogueFor(const std::string& language) const {
    const QtLanguage* entry = find(language);
    if (!entry || !entry->catalogue) return {};
    // qtbase holds every text of Qt Widgets' dialogs and menus.
    return QDir(directory_).filePath(QStringLiteral("qtbase_%1.qm").arg(QLatin1String(entry->locale)));
}

bool Translations::apply(const std::string& language) {
    const QtLanguage* entry = find(language);
    if (!entry) return false;
    // The code is recorded before anything is loaded, so a failed catalogue load still leaves
    // language() reporting the requested code.
    language_ = language;
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    // The locale becomes the default before the load, so it holds even when the catalogue then
    // fails.
    QLocale::setDefault(QLocale(QLatin1String(entry->locale)));
    if (!entry->catalogue) return true;
    auto translator = std::make_unique<QTranslator>();
    // When the load fails, the earlier translator is already gone and none is installed, so Qt's
    // texts show in English.
    if (!translator->load(catalogueFor(language))) return false;
    // The translator is installed first and then owned by translator_, which keeps it alive for as
    // long as it stays installed.
    QCoreApplication::installTranslator(translator.get());
    translator_ = std::move(translator);
    return true;
}
