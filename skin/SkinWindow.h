#pragma once

#include <QColor>
#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "skin/MessageSink.h"
#include "skin/SkinControl.h"
#include "skin/SkinResources.h"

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
    void dispatchCommand(int id) { onCommand(id); }

    // Whether a transfer this window follows is under way; the main window asks when the keyboard goes.
    virtual bool transferUnderWay() const { return false; }

    // The handle workers and the device library post to; it outlives the window and drops late posts.
    std::shared_ptr<MessageSink> messageSink() { return sink_; }

    const QPixmap& backgroundPicture() const;
    const QPixmap& hoverPicture() const;
    const QPixmap& selectedPicture() const;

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
    virtual void onCommand(int id) = 0;
    virtual void onMessage(uint32_t /*message*/, uintptr_t /*wParam*/, intptr_t /*lParam*/) {}

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void paintCaption(QPainter& painter, CSkinControl& c);
    void clearHover();
    void applyZoneCursor(Zone zone);
    void beginResize(Zone zone, QPoint globalPos);

    SkinResources& resources_;
    std::vector<CSkinControl> controls_;
    Pictures pictures_;
    QColor colourKey_;
    QPoint mousePoint_{0, 0};
    std::shared_ptr<MessageSink> sink_;

    // Pointer gestures that the platform may not run for us (a move or a resize by hand).
    enum class Gesture { None, MovePending, Moving, Resizing };
    Gesture gesture_ = Gesture::None;
    Zone resizeZone_ = Zone::Client;
    QPoint pressGlobal_;
    QPoint startPos_;
    QSize startSize_;
};
