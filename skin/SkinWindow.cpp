#include "skin/SkinWindow.h"

#include "facts/KeyboardFacts.h"
#include "skin/ColourKeyMask.h"
#include "skin/SkinPictures.h"

#include <QAccessible>
#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

SkinWindow::SkinWindow(SkinResources& resources, int tableSize, Pictures pictures, QWidget* owner,
                       Qt::WindowFlags flags, tovik::layout::Rgb colourKey)
    : QDialog(owner, flags | Qt::FramelessWindowHint), resources_(resources),
      controls_(static_cast<std::size_t>(tableSize)), pictures_(pictures), colourKey_(toColor(colourKey)),
      sink_(std::make_shared<MessageSink>(this)) {
    // The hit test runs on every pointer movement, not only while a button is held.
    setMouseTracking(true);
    // The window itself holds the keyboard focus and hands it among its controls.
    setFocusPolicy(Qt::StrongFocus);
    installAccessibility();
    // A Wayland mask only limits input; the key colour disappears from the screen only where the
    // window's pixels are transparent, so there the window gets an alpha channel, starts every paint
    // from transparent pixels and paints inside its mask. Elsewhere the picture covers every pixel.
    setAttribute(isWaylandDesktop() ? Qt::WA_TranslucentBackground : Qt::WA_OpaquePaintEvent);
}

QString SkinWindow::movedRefusedText() const {
    return text("桌面拒绝移动此窗口。", "The desktop refused to move this window.");
}

bool SkinWindow::isWaylandDesktop() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

SkinWindow::~SkinWindow() {
    sink_->detach();
}

const std::string& SkinWindow::language() const {
    return resources_.language();
}

QString SkinWindow::text(const char* zh, const char* en) const {
    return QString::fromUtf8(language() == tovik::kEnglish ? en : zh);
}

const QPixmap& SkinWindow::backgroundPicture() const {
    return resources_.picture(pictures_.background);
}
const QPixmap& SkinWindow::hoverPicture() const {
    return resources_.picture(pictures_.hover);
}
const QPixmap& SkinWindow::selectedPicture() const {
    return resources_.picture(pictures_.selected);
}

void SkinWindow::setupWindow(bool centreOverOwner) {
    const QPixmap& background = backgroundPicture();
    if (!background.isNull()) {
        // Pixels of the key colour are neither shown nor hit.
        setMask(colourKeyMask(background.toImage(), colourKey_));
        resize(background.size());
        // Beyond its picture a window would be masked away, edge and all, and could not be grabbed
        // again; below the minimum its edges would be too close to hold.
        setMaximumSize(background.size());
        setMinimumSize(background.size().boundedTo(kMinimumSize));
    }
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->geometry();
    if (centreOverOwner) {
        QWidget* owner = parentWidget();
        area = owner && owner->isVisible() ? owner->frameGeometry() : screen->availableGeometry();
    }
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

QColor SkinWindow::captionColor(const CSkinControl& c) const {
    return c.selected ? c.selectedTextColor : c.textColor;
}

int SkinWindow::captionAlignment(const CSkinControl&) const {
    return Qt::AlignHCenter | Qt::AlignTop;
}

int SkinWindow::pictureScale() const {
    return tovik::layout::pictureScaleFor(devicePixelRatioF());
}

void SkinWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // With an alpha channel, what is not painted stays transparent: the key colour's pixels.
    if (testAttribute(Qt::WA_TranslucentBackground) && !mask().isEmpty()) painter.setClipRegion(mask());
    // The pictures drawn for this screen's density; a screen between two scales gets the larger one
    // smoothly reduced.
    const int scale = pictureScale();
    if (scale != devicePixelRatioF()) painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap& background = resources_.pictureAt(pictures_.background, scale);
    painter.drawPixmap(QRectF(QPointF(0, 0), background.deviceIndependentSize()), background,
                       QRectF(background.rect()));
    preparePaint();
    // State pictures are fetched only when a control needs them: the first fetch decodes the picture.
    for (auto& c : controls_) {
        if (c.isEmpty() || !isActive(c)) continue;
        decorate(painter, c);
        const QRect r = c.qrect();
        // Each state picture is window-sized: a control's look is its own rectangle of that picture.
        if (c.selected) {
            drawPictureRect(painter, resources_.pictureAt(pictures_.selected, scale), r);
        } else if (c.contains(mousePoint_) && showsHover(c)) {
            drawPictureRect(painter, resources_.pictureAt(pictures_.hover, scale), r);
        }
        if (drawsCaption(c)) paintCaption(painter, c);
    }
    paintOverlay(painter);
    paintFocusRing(painter);
    noticeTreeChanges();
}

void SkinWindow::dispatchCommand(int id) {
    QPointer<SkinWindow> alive(this);
    onCommand(id);
    if (alive) noticeTreeChanges();
}

void SkinWindow::noticeTreeChanges() {
    if (!QAccessible::isActive()) return;
    std::vector<int> ids = accessibleIds();
    if (ids == toldIds_ && toldLanguage_ == language()) return;
    const bool first = toldIds_.empty();
    toldIds_ = std::move(ids);
    toldLanguage_ = language();
    if (!first) announceChanges();
}

void SkinWindow::drawPictureRect(QPainter& painter, const QPixmap& picture, const QRect& r) {
    // The picture's own pixels for the logical rectangle: at scale 2, twice as many each way.
    const qreal ratio = picture.devicePixelRatio();
    painter.drawPixmap(QRectF(r), picture,
                       QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
}

void SkinWindow::paintCaption(QPainter& painter, CSkinControl& c) {
    const QString& text = c.caption(language());
    if (text.isEmpty()) return;
    painter.save();
    painter.setFont(resources_.fontEntry(c.fontIndex));
    painter.setPen(captionColor(c));
    const QRect r = c.qrect();
    painter.setClipRect(r);
    painter.drawText(r, captionAlignment(c), text);
    painter.restore();
}

SkinWindow::Zone SkinWindow::hoverHitTest(QPoint globalPos) {
    mousePoint_ = mapFromGlobal(globalPos);
    bool hit = false;
    for (auto& c : controls_) {
        if (c.isEmpty() || c.isLabel || !isActive(c)) continue;
        const bool inside = c.contains(mousePoint_);
        if (inside) hit = true;
        if (inside != c.hovered) update(c.qrect());
        c.hovered = inside;
    }
    if (hit) return Zone::Client;
    const int x = mousePoint_.x();
    const int y = mousePoint_.y();
    const int w = width();
    const int h = height();
    const bool right = x > w - kResizeBorder;
    const bool bottom = y > h - kResizeBorder;
    if (right && bottom) return Zone::BottomRightCorner;
    if (right) return Zone::RightEdge;
    if (bottom) return Zone::BottomEdge;
    return Zone::Caption;
}

int SkinWindow::clickHitTest(QPoint clientPoint) const {
    const bool labels = clickConsidersLabels();
    for (const auto& c : controls_) {
        if (c.isEmpty() || (c.isLabel && !labels) || !isActive(c)) continue;
        if (c.contains(clientPoint)) return c.id;
    }
    return -1;
}

void SkinWindow::applyZoneCursor(Zone zone) {
    static constexpr Qt::CursorShape kShapes[] = {Qt::ArrowCursor, Qt::ArrowCursor, Qt::SizeHorCursor,
                                                  Qt::SizeVerCursor, Qt::SizeFDiagCursor};
    const Qt::CursorShape shape = kShapes[static_cast<int>(zone)];
    if (cursor().shape() != shape) setCursor(shape);
}

void SkinWindow::beginResize(Zone zone, QPoint globalPos) {
    static constexpr Qt::Edges kEdges[] = {
        {}, {}, Qt::RightEdge, Qt::BottomEdge, Qt::RightEdge | Qt::BottomEdge};
    QWindow* handle = windowHandle();
    if (handle && handle->startSystemResize(kEdges[static_cast<int>(zone)])) return;
    // Platforms without an interactive resize: follow the pointer ourselves.
    gesture_ = Gesture::Resizing;
    resizeZone_ = zone;
    pressGlobal_ = globalPos;
    startSize_ = size();
}

void SkinWindow::mousePressEvent(QMouseEvent* event) {
    setKeyboardInUse(false);
    update();
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    const Zone zone = hoverHitTest(global);
    gesture_ = Gesture::None;
    if (zone == Zone::Caption) {
        // The move starts once the pointer travels, so a click without movement stays a click.
        gesture_ = Gesture::MovePending;
        pressGlobal_ = global;
        startPos_ = pos();
    } else if (zone != Zone::Client) {
        beginResize(zone, global);
    }
    event->accept();
}

void SkinWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    const bool leftDown = event->buttons() & Qt::LeftButton;
    if (gesture_ == Gesture::MovePending && leftDown &&
        (global - pressGlobal_).manhattanLength() >= QApplication::startDragDistance()) {
        QWindow* handle = windowHandle();
        if (handle && handle->startSystemMove()) {
            gesture_ = Gesture::None;
            return;
        }
        if (isWaylandDesktop()) {
            // Only the compositor moves windows there; following the pointer by hand would do nothing.
            gesture_ = Gesture::None;
            QToolTip::showText(global, movedRefusedText(), this);
            return;
        }
        gesture_ = Gesture::Moving;
    }
    if (gesture_ == Gesture::Moving && leftDown) {
        move(startPos_ + (global - pressGlobal_));
        return;
    }
    if (gesture_ == Gesture::Resizing && leftDown) {
        const QPoint delta = global - pressGlobal_;
        QSize s = startSize_;
        if (resizeZone_ != Zone::BottomEdge) s.setWidth(std::max(1, s.width() + delta.x()));
        if (resizeZone_ != Zone::RightEdge) s.setHeight(std::max(1, s.height() + delta.y()));
        resize(s);
        return;
    }
    applyZoneCursor(hoverHitTest(global));
}

void SkinWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QDialog::mouseReleaseEvent(event);
        return;
    }
    const Gesture gesture = gesture_;
    gesture_ = Gesture::None;
    if (gesture == Gesture::Moving || gesture == Gesture::Resizing) return;
    dispatchCommand(clickHitTest(event->position().toPoint()));
}

void SkinWindow::clearHover() {
    mousePoint_ = QPoint(-1, -1);
    for (auto& c : controls_) {
        if (c.hovered) update(c.qrect());
        c.hovered = false;
    }
    // A hover shown without a flag (labels, windows that draw their own) goes too.
    update();
}

void SkinWindow::drawSelected(QPainter& painter, const QRect& r) {
    drawPictureRect(painter, resources_.pictureAt(pictures_.selected, pictureScale()), r);
}

bool SkinWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (handleKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::ScreenChangeInternal:
        // Moved to a screen of another scale: draw with that screen's pictures.
        update();
        break;
    default:
        break;
    }
    // The pointer is no longer over the window's controls once it leaves or a modal window takes it.
    if (event->type() == QEvent::Leave || event->type() == QEvent::WindowBlocked) clearHover();
    if (event->type() == MessageEvent::eventType()) {
        const auto* message = static_cast<MessageEvent*>(event);
        onMessage(message->message, message->wParam, message->lParam);
        return true;
    }
    return QDialog::event(event);
}
