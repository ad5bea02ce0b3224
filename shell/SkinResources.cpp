/*
 * Hands windows the application's skin resources through one function-local object, created on the
 * first call and shared afterwards; each of its calls forwards to the application instance at the
 * moment of the call.
 */
#include "SkinResources.h"

#include "LumarApp.h"

namespace {

class AppResources : public CSkinResources {
public:
    const QPixmap& picture(int id) const override { return CLumarApp::instance()->picture(id); }
    const QFont& fontEntry(int index) const override { return CLumarApp::instance()->fontEntry(index); }
    const QBrush& editBrush() const override { return CLumarApp::instance()->editBrush(); }
    const std::string& language() const override { return CLumarApp::instance()->language(); }
};

} // namespace

CSkinResources& appSkinResources() {
    static AppResources resources;
    return resources;
}
