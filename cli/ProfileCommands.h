#pragma once

#include <functional>
#include <string>

#include "model/BacklightArea.h"

namespace CLI {
class App;
}

// The commands that give keys their colours, keep the catalogues and show one key. Each returns
// the exit status (ExitCode.h); a refusal is one line on standard error, and the profile on disk
// is then left as it was.
namespace tovik::cli {

struct LightRequest {
    std::string profile;
    std::string keys;   // a key, a comma list of keys, row:1 … row:6, or all
    std::string colour; // #rrggbb, r,g,b or a colour name
    std::string output; // empty: the profile itself
};
int lightKeys(const LightRequest& request);

struct CatalogueRequest {
    std::string profile;
    std::string action; // list, rename or delete
    std::string kind;   // combo, macro or emulation; empty for list: every catalogue
    std::string name;
    std::string newName;
    std::string output; // empty: the profile itself
};
// newGiven: NEW was on the command line (it may be empty).
int editCatalogue(const CatalogueRequest& request, bool newGiven);

// Both layers of one key with the whole content, and its colour.
int showKey(const std::string& profile, const std::string& key, bool json);

// "#ff8000 (255, 128, 0)", with the colour's name when it has one.
std::string colourText(const BacklightArea& colour);
// "#ff8000".
std::string colourHex(const BacklightArea& colour);

// Adds light and catalogue to the command line; the chosen one is put into `run`.
void addLightCommand(CLI::App& app, std::function<int()>& run);
void addCatalogueCommand(CLI::App& app, std::function<int()>& run);

} // namespace tovik::cli
