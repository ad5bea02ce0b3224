#pragma once

#include <QColor>
#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "skin/MessageSink.h"
#include "skin/SkinControl.h"
#include "skin/SkinResources.h"

class QKeyEvent;
class QPainter;

// A borderless window drawn entirely from three window-sized pictures and a table of owner-drawn
// controls. Every window of the program derives from it and supplies its table, its pictures and what
// each control id does.
class SkinWindow : public QDialog {
    Q_OBJECT
public:
    // What lies under the pointer.
    enum class Zone { Client, Caption, RightEdge, BottomEdge, BottomRightCorner };

    struct Pictures {
        int background;
        int hover;
        int selected;
    };

    static constexpr int kResizeBorder = 6;
    static constexpr QSize kMinimumSize{160, 120};

    // Whether the program runs as a native Wayland client (not through XWayland): windows cannot place
    // themselves there, nor take the keyboard from other programs.
    static bool isWaylandDesktop();
    // What the window says when the compositor refuses to move it.
    QString movedRefusedText() const;

    // Pixels of `colourKey` in the background picture are neither shown nor hit.
    SkinWindow(SkinResources& resources, int tableSize, Pictures pictures, QWidget* owner = nullptr,
               Qt::WindowFlags flags = Qt::Dialog, tovik::layout::Rgb colourKey = tovik::layout::kColourKey);
    ~SkinWindow() override;

    std::span<CSkinControl> controls() { return controls_; }
    CSkinControl& control(int id) { return findControl(controls_, id); }
    QPoint mousePoint() const { return mousePoint_; }
    SkinResources& resources() const { return resources_; }
    // The current language code, read at every use.
    const std::string& language() const;
    // The text of the current language: English for "en-US", Chinese otherwise.
    QString text(const char* zh, const char* en) const;

    // Hover hit test for a pointer position in screen coordinates: updates mousePoint and the hovered
    // flags (repainting what changed) and answers the zone.
    Zone hoverHitTest(QPoint globalPos);
    // The id of the clickable control under a client point, or -1.
    int clickHitTest(QPoint clientPoint) const;
    // Runs the command of a control id as a click would.
    void dispatchCommand(int id);

    // Whether a transfer this window follows is under way; the main window asks when the keyboard goes.
    virtual bool transferUnderWay() const { return false; }

    // The handle workers and the device library post to; it outlives the window and drops late posts.
    std::shared_ptr<MessageSink> messageSink() { return sink_; }

    // The scale-1 pictures: the mask, the hit tests and the colour key work on them, in the window's
    // logical coordinates.
    const QPixmap& backgroundPicture() const;
    const QPixmap& hoverPicture() const;
    const QPixmap& selectedPicture() const;
    // The scale of the bundle's pictures this window draws with on its current screen.
    int pictureScale() const;

    // ---- Keyboard operation (SkinFocus.cpp) ----
    // The control with the keyboard focus (0 when none), and whether its ring shows.
    int focusedId() const { return focusId_; }
    bool focusRingShown() const;
    // Gives the focus to a control (repainting its ring); false when it cannot take it.
    bool setFocusedId(int id);
    // The controls that take the focus, in focus order: by rows from top to bottom, each row from
    // left to right.
    std::vector<int> focusOrder() const;
    // Whether the user works with the keyboard (the ring shows) or the mouse; shared by every window.
    static void setKeyboardInUse(bool inUse);
    // While off, the kit leaves every key to the window (a key capture takes them all).
    void setKeyboardOperation(bool on) { keyboardOperation_ = on; }
    bool keyboardOperation() const { return keyboardOperation_; }

    // ---- Accessibility (SkinAccessible.cpp) ----
    // What a screen reader says about a control: its caption in the current language, else its tip.
    QString accessibleName(const CSkinControl& c) const;
    // More about a control (the main window: what a key does on the current layer).
    virtual QString accessibleDescription(const CSkinControl& c) const;
    // A progress bar the window draws after its table: value 0..100, or -1 when it shows none.
    virtual int progressValue() const { return -1; }
    // Whether a control reads as selected (a page tab: its page is shown).
    virtual bool accessibleSelected(const CSkinControl& c) const { return c.selected; }
    virtual QRect progressRect() const { return {}; }
    // The controls a screen reader sees, in focus order first, then the rest in table order.
    std::vector<int> accessibleIds() const;
    // Says that names, states or the set of controls changed (a language or page switch).
    void announceChanges();

protected:
    // Colour key, size from the background picture, position over the owner or the screen's work area.
    void setupWindow(bool centreOverOwner = true);
    // Windows that show several pages change their three pictures with the page.
    void setPictures(Pictures pictures) { pictures_ = pictures; }

    // Window-specific parts of the shared behaviour.
    virtual void preparePaint() {}
    virtual bool isActive(const CSkinControl&) const { return true; }
    virtual void decorate(QPainter&, const CSkinControl&) {}
    virtual bool showsHover(const CSkinControl& c) const { return !c.isLabel; }
    virtual bool drawsCaption(const CSkinControl& c) const { return c.isLabel && c.textVisible; }
    virtual QColor captionColor(const CSkinControl& c) const;
    virtual int captionAlignment(const CSkinControl&) const;
    virtual void paintOverlay(QPainter&) {}
    virtual bool clickConsidersLabels() const { return false; }
    virtual bool takesFocus(const CSkinControl& c) const { return !c.isLabel; }
    // The command Escape gives, or -1 to leave Escape to the window.
    virtual int cancelCommand() const { return -1; }
    // Copies a logical rectangle of the selected picture at this screen's density (progress bars).
    void drawSelected(QPainter& painter, const QRect& r);
    virtual void onCommand(int id) = 0;
    virtual void onMessage(uint32_t /*message*/, uintptr_t /*wParam*/, intptr_t /*lParam*/) {}

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void paintCaption(QPainter& painter, CSkinControl& c);
    static void drawPictureRect(QPainter& painter, const QPixmap& picture, const QRect& r);
    void paintFocusRing(QPainter& painter);
    const CSkinControl* focusable(int id) const;
    int focusGroup(const CSkinControl& c) const;
    bool moveFocus(bool next);
    bool moveWithinGroup(int key);
    bool handleKey(QKeyEvent* event);
    void enterGroupOrControl(int id);
    void announceFocus();
    // Announces a new set of controls or new names once the window shows them.
    void noticeTreeChanges();
    static void installAccessibility();
    void clearHover();
    void applyZoneCursor(Zone zone);
    void beginResize(Zone zone, QPoint globalPos);

    SkinResources& resources_;
    std::vector<CSkinControl> controls_;
    Pictures pictures_;
    QColor colourKey_;
    QPoint mousePoint_{0, 0};
    int focusId_ = 0;
    bool keyboardOperation_ = true;
    std::map<int, int> groupMemory_; // the member of each group last focused
    // What a screen reader was last told: the language and the controls shown.
    std::string toldLanguage_;
    std::vector<int> toldIds_;
    std::shared_ptr<MessageSink> sink_;

    // Pointer gestures that the platform may not run for us (a move or a resize by hand).
    enum class Gesture { None, MovePending, Moving, Resizing };
    Gesture gesture_ = Gesture::None;
    Zone resizeZone_ = Zone::Client;
    QPoint pressGlobal_;
    QPoint startPos_;
    QSize startSize_;
};
