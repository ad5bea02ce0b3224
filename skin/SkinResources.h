#pragma once

#include <QBrush>
#include <QFont>
#include <QPixmap>
#include <string>

// What every skinned window draws with: the pictures of the bundle, the font table, the edit fields'
// brush, and the interface language. The application provides it; tests may provide their own.
class SkinResources {
public:
    virtual ~SkinResources() = default;
    // A picture by resource id; a null pixmap when the bundle has none.
    virtual const QPixmap& picture(int id) const = 0;
    // The same picture drawn for a device pixel ratio of `scale` (its devicePixelRatio says which it
    // is); the scale-1 picture when the bundle has no other.
    virtual const QPixmap& pictureAt(int id, int scale) const {
        (void)scale;
        return picture(id);
    }
    // Entry i has a character height of i pixels.
    virtual const QFont& fontEntry(int index) const = 0;
    virtual const QBrush& editBrush() const = 0;
    // The current language code ("zh-CN" or "en-US"), read at every use.
    virtual const std::string& language() const = 0;
    // Called after a window switched the language, so that what the application shows outside the
    // skin (Qt's own dialogs) follows it.
    virtual void followLanguage() {}
};
