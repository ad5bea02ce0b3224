/*
 * Finds the user's manual by building candidate paths and taking the first one that is a regular
 * file. Each language gives two places: its help document in the program folder, then a manual
 * index under a share folder relative to it. The requested language's places come first. Every
 * path checked is recorded, so a caller can list them when nothing is found.
 */
#include "shell/ManualLocation.h"

#include <QDir>
#include <QFileInfo>
#include <array>

#include "facts/KeyboardFacts.h"

namespace tovik::help {

namespace {

struct Language {
    std::string_view code;
    const char* helpDocument;
};

// Index 0 is Chinese and 1 is English; findManual picks by these indexes.
constexpr std::array kLanguages{Language{tovik::kChinese, "TovikCN.chm"},
                                Language{tovik::kEnglish, "TovikEN.chm"}};

QStringList placesFor(const QDir& programFolder, const Language& language) {
    // cleanPath folds the ".." away, so the paths tried and reported read as plain locations.
    return {QDir::cleanPath(programFolder.filePath(QString::fromLatin1(language.helpDocument))),
            QDir::cleanPath(programFolder.filePath(
                QStringLiteral("../share/doc/tovik/manual/%1/index.html")
                    .arg(QString::fromLatin1(language.code.data(),
                                             static_cast<qsizetype>(language.code.size())))))};
}

} // namespace

ManualLocation findManual(const QString& programFolder, const std::string& language) {
    const QDir folder(programFolder);
    // The language asked for first; anything other than English is Chinese, as the windows have it.
    const bool english = language == tovik::kEnglish;
    const Language& first = kLanguages[english ? 1 : 0];
    const Language& second = kLanguages[english ? 0 : 1];
    ManualLocation location;
    // There are four candidates. The loop stops at the first file, so tried ends with the found
    // place. A hit on the second candidate leaves two entries.
    for (const QString& place : placesFor(folder, first) + placesFor(folder, second)) {
        location.tried << place;
        if (QFileInfo(place).isFile()) {
            location.found = place;
            break;
        }
    }
    return location;
}

} // namespace tovik::help
