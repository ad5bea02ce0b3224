#pragma once

#include <QBrush>
#include <QFont>
#include <QPixmap>
#include <string>

// What a window draws with: the pictures by resource id, the font table, the edit fields' brush and
// the interface language. Whoever opens a window hands it these.
class CSkinResources {
public:
    virtual ~CSkinResources() = default;
    // A null pixmap when the bundle has no such picture.
    virtual const QPixmap& picture(int id) const = 0;
    // Entry i has a character height of i pixels.
    virtual const QFont& fontEntry(int index) const = 0;
    virtual const QBrush& editBrush() const = 0;
    virtual const std::string& language() const = 0;
};

// The application's own resources.
CSkinResources& appSkinResources();
