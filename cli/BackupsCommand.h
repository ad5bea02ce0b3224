#pragma once

#include <functional>

#include "cli/Commands.h"
#include "model/AppState.h"

namespace CLI {
class App;
}

// tovikctl backups list|show N|restore N|export N OUT: the copies of what the keyboard held, kept after
// every transfer, newest first.
namespace tovik::cli {

void addBackupsCommand(CLI::App& app, std::function<int()>& run, const GlobalOptions& global);

// After a firmware download: waits until the keyboard answers again, then writes the newest copy of what
// it held back to it. `session` is the open keyboard's model.
int restoreNewestCopy(const AppState& session, const GlobalOptions& global);

} // namespace tovik::cli
