#pragma once

#include <QString>
#include <QTranslator>
#include <memory>
#include <string>

// Qt's own texts (standard buttons, file and colour dialogs, context menus) in the interface language,
// from the catalogues Qt installs (qt6-translations-l10n).
class Translations {
public:
    // Where this Qt keeps its catalogues.
    static QString defaultDirectory();

    explicit Translations(QString directory = defaultDirectory());
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Installs Qt's catalogue for a language code ("zh-CN", "en-US") on the application in place of the
    // one before, and makes the language's locale the default. Qt's texts are English, so "en-US" needs
    // no catalogue. False when the catalogue is missing: Qt's texts then stay in English.
    bool apply(const std::string& language);
    // The language last applied, empty before the first.
    const std::string& language() const { return language_; }
    // The catalogue file that a language code needs; empty for a language that needs none.
    QString catalogueFor(const std::string& language) const;

private:
    QString directory_;
    std::string language_;
    std::unique_ptr<QTranslator> translator_;
};
