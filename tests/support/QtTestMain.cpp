// One application object for every window test binary, created before the tests run.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/LumarApp.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // The recovery profile, the copies of what the keyboard held and the settings of window tests never
    // land in the real home.
    QTemporaryDir stateHome;
    qputenv("XDG_STATE_HOME", stateHome.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", stateHome.path().toUtf8());
    CLumarApp app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
