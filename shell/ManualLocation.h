#pragma once

#include <QString>
#include <QStringList>
#include <string>

// Where the user's manual is for a program in a given folder. The places, in the order looked:
// the help document of the language beside the program (TovikCN.chm, TovikEN.chm), then the manual
// built from docs/manual, ../share/doc/tovik/manual/LANGUAGE/index.html from the program's folder
// (installed, and in the build tree, which lays it out the same way beside bin/); then the same
// two places for the other language.
namespace tovik::help {

struct ManualLocation {
    QString found;     // empty when none of the places holds a file
    QStringList tried; // every place looked, in order
};

ManualLocation findManual(const QString& programFolder, const std::string& language);

} // namespace tovik::help
