#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "shell/LumarApp.h"
#include "skin/ProgressWindowLayout.h"
#include "skin/SkinWindow.h"
#include "tests/support/WindowTestSupport.h"

namespace pw = tovik::layout::progress_window;

namespace {

using Message = std::tuple<uint32_t, uintptr_t, intptr_t>;

// A window of the kit with a table of the test's own, drawn with the progress window's pictures.
class KitWindow : public SkinWindow {
public:
    KitWindow()
        : SkinWindow(*CLumarApp::instance(), 8,
                     {pw::kBackgroundPicture, pw::kHoverPicture, pw::kSelectedPicture}) {
        setupWindow();
    }

    std::vector<int> commands;
    std::vector<Message> messages;
    bool labelsClickable = false;
    void setupOver() { setupWindow(); }

protected:
    void onCommand(int id) override { commands.push_back(id); }
    void onMessage(uint32_t m, uintptr_t w, intptr_t l) override { messages.emplace_back(m, w, l); }
    bool clickConsidersLabels() const override { return labelsClickable; }
};

class SkinKit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadTestBundle());
        CLumarApp::instance()->state().language = "zh-CN";
        window = std::make_unique<KitWindow>();
        auto table = window->controls();
        // A and B overlap in x 100..130, inside the progress bar where the selected picture is filled.
        table[0].id = 10;
        table[0].rect = {30, 153, 130, 173};
        table[1].id = 11;
        table[1].rect = {100, 153, 200, 173};
        // An empty slot with a rectangle and a state: never drawn, never clicked.
        table[2].id = 0;
        table[2].rect = {200, 153, 280, 173};
        table[2].selected = true;
        table[3].id = 12;
        table[3].isLabel = true;
        table[3].rect = {40, 96, 300, 116};
        table[3].fontIndex = 15;
        table[3].setText("zh-CN", QStringLiteral("数据更新中"));
        window->show();
    }

    QImage shot() { return window->grab().toImage(); }
    static QRgb pixelOf(int picture, QPoint p) {
        return CLumarApp::instance()->picture(picture).toImage().pixel(p);
    }

    std::unique_ptr<KitWindow> window;
};

TEST_F(SkinKit, WindowTakesItsSizeFromTheBackgroundAndMasksTheColourKey) {
    EXPECT_EQ(window->size(), QSize(pw::kSize.width, pw::kSize.height));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    // The rounded corners are the key colour, so they are masked out; the body is not.
    EXPECT_FALSE(window->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(window->mask().contains(QPoint(190, 120)));
}

TEST_F(SkinKit, HoverHitTestAnswersClientCaptionAndTheSixPixelResizeZones) {
    const int w = pw::kSize.width;
    const int h = pw::kSize.height;
    struct Case {
        QPoint point;
        SkinWindow::Zone zone;
    };
    const Case cases[] = {
        {{110, 160}, SkinWindow::Zone::Client},
        {{50, 100}, SkinWindow::Zone::Caption},  // over a label only
        {{240, 160}, SkinWindow::Zone::Caption}, // over an empty slot only
        {{w - 6, 100}, SkinWindow::Zone::Caption},
        {{w - 5, 100}, SkinWindow::Zone::RightEdge},
        {{100, h - 6}, SkinWindow::Zone::Caption},
        {{100, h - 5}, SkinWindow::Zone::BottomEdge},
        {{w - 2, h - 2}, SkinWindow::Zone::BottomRightCorner},
        {{130, 160}, SkinWindow::Zone::Client},  // right edge of A is inside B
        {{200, 160}, SkinWindow::Zone::Caption}, // right edge of B is outside it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(window->hoverHitTest(window->mapToGlobal(c.point)), c.zone)
            << c.point.x() << "," << c.point.y();
        EXPECT_EQ(window->mousePoint(), c.point);
    }
}

TEST_F(SkinKit, EarlierControlTakesTheClickLaterControlPaintsOnTop) {
    click(*window, {115, 160});
    click(*window, {150, 160});
    click(*window, {240, 160}); // empty slot
    click(*window, {50, 100});  // label, passed over
    window->labelsClickable = true;
    click(*window, {50, 100});
    EXPECT_EQ(window->commands, (std::vector<int>{10, 11, -1, -1, 12}));

    window->controls()[0].selected = true;
    mouseMove(*window, {115, 160});
    const QImage image = shot();
    EXPECT_EQ(image.pixel(115, 163), pixelOf(pw::kHoverPicture, {115, 163}));  // B's hover over A
    EXPECT_EQ(image.pixel(60, 163), pixelOf(pw::kSelectedPicture, {60, 163})); // A selected
    EXPECT_NE(pixelOf(pw::kHoverPicture, {115, 163}), pixelOf(pw::kSelectedPicture, {115, 163}));
    EXPECT_EQ(image.pixel(240, 163), pixelOf(pw::kBackgroundPicture, {240, 163})); // empty slot not drawn
}

TEST_F(SkinKit, HoverFollowsThePointerAndEndsWhenItLeavesOrAModalWindowOpens) {
    mouseMove(*window, {150, 160});
    EXPECT_FALSE(window->controls()[0].hovered);
    EXPECT_TRUE(window->controls()[1].hovered);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window.get(), &leave);
    EXPECT_FALSE(window->controls()[1].hovered);
    mouseMove(*window, {60, 160});
    EXPECT_TRUE(window->controls()[0].hovered);
    EXPECT_FALSE(window->controls()[1].hovered);
    EXPECT_FALSE(window->controls()[3].hovered); // labels take no part

    // A command on the cancel button's face, whose hover look differs from its plain one.
    CSkinControl& command = window->controls()[4];
    command.id = 13;
    command.rect = {282, 199, 352, 217};
    const QPoint on(300, 208);
    ASSERT_NE(pixelOf(pw::kHoverPicture, on), pixelOf(pw::kBackgroundPicture, on));
    auto drawnHovered = [&] { return shot().pixel(on) == pixelOf(pw::kHoverPicture, on); };
    mouseMove(*window, on);
    ASSERT_TRUE(drawnHovered());
    QApplication::sendEvent(window.get(), &leave);
    EXPECT_FALSE(drawnHovered());

    // A dialog opened by the command takes the pointer; the command does not keep its hover after it.
    mouseMove(*window, on);
    ASSERT_TRUE(drawnHovered());
    QDialog dialog(window.get());
    dialog.setModal(true);
    dialog.show();
    QCoreApplication::processEvents();
    dialog.close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(command.hovered);
    EXPECT_FALSE(drawnHovered());
}

TEST_F(SkinKit, CaptionsFollowTheLanguageAndTextVisible) {
    const QRect label(40, 96, 260, 20);
    auto inkIn = [&](const QImage& image) {
        int differing = 0;
        for (int y = label.top(); y <= label.bottom(); ++y) {
            for (int x = label.left(); x <= label.right(); ++x) {
                if (image.pixel(x, y) != pixelOf(pw::kBackgroundPicture, {x, y})) ++differing;
            }
        }
        return differing;
    };
    EXPECT_GT(inkIn(shot()), 20);
    CLumarApp::instance()->state().language = "en-US";
    EXPECT_EQ(inkIn(shot()), 0); // no English entry: an empty caption
    EXPECT_EQ(window->controls()[3].text.count("en-US"), 1u);
    CLumarApp::instance()->state().language = "zh-CN";
    window->controls()[3].textVisible = false;
    EXPECT_EQ(inkIn(shot()), 0);
}

TEST_F(SkinKit, PressingOutsideControlsDragsTheWindowAndAStillClickStaysAClick) {
    const QPoint start = window->pos();
    mousePress(*window, {300, 60});
    mouseMove(*window, {330, 90}, Qt::LeftButton);
    EXPECT_EQ(window->pos(), start + QPoint(30, 30));
    mouseRelease(*window, {300, 60});
    EXPECT_TRUE(window->commands.empty());

    click(*window, {300, 60});
    EXPECT_EQ(window->commands, std::vector<int>{-1});
}

TEST_F(SkinKit, TheRightEdgeResizesWithinThePictureAndStaysGrabbable) {
    const QSize picture = window->size();
    auto dragRightEdge = [&](int by) {
        const int x = window->width() - 2;
        mousePress(*window, {x, 100});
        mouseMove(*window, {x + by, 100}, Qt::LeftButton);
        mouseRelease(*window, {x + by, 100});
    };
    auto edgeGrabbable = [&] {
        const QPoint edge(window->width() - 2, 100);
        return window->mask().contains(edge) &&
               window->hoverHitTest(window->mapToGlobal(edge)) == SkinWindow::Zone::RightEdge;
    };
    // Wider than the picture there would be nothing to see or to grab.
    dragRightEdge(40);
    EXPECT_EQ(window->size(), picture);
    EXPECT_TRUE(edgeGrabbable());
    dragRightEdge(-60);
    EXPECT_EQ(window->size(), QSize(picture.width() - 60, picture.height()));
    EXPECT_TRUE(edgeGrabbable());
    dragRightEdge(200);
    EXPECT_EQ(window->size(), picture);
    EXPECT_TRUE(window->commands.empty());

    // A dialog over the shrunk window centres on what is shown of it.
    dragRightEdge(-100);
    KitWindow dialog;
    dialog.setParent(window.get(), Qt::Dialog);
    dialog.setupOver();
    EXPECT_NEAR(dialog.geometry().center().x(), window->frameGeometry().center().x(), 1);
}

TEST(SkinControlRecord, StartsEmptyAndFindControlFallsBackToTheFirstRecord) {
    std::vector<CSkinControl> table(3);
    EXPECT_TRUE(table[0].isEmpty());
    EXPECT_EQ(table[0].fontIndex, 13);
    EXPECT_EQ(table[0].textColor, QColor(200, 200, 200));
    table[1].id = 5;
    table[2].id = 5;
    EXPECT_EQ(&findControl(table, 5), &table[1]);
    EXPECT_EQ(&findControl(table, 77), &table[0]);
    // Reading a language without an entry creates an empty one.
    EXPECT_TRUE(table[1].caption("en-US").isEmpty());
    EXPECT_EQ(table[1].text.size(), 1u);
}

TEST(MessageSink, DeliversPostsFromAnyThreadInOrder) {
    ASSERT_TRUE(loadTestBundle());
    KitWindow window;
    auto sink = window.messageSink();
    std::thread worker([sink] {
        for (uintptr_t i = 0; i < 3; ++i)
            sink->post(WM_TRANSFER_PROGRESS, i, 0);
        sink->post(WM_TRANSFER_DONE, 0, 7);
    });
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.messages, (std::vector<Message>{{WM_TRANSFER_PROGRESS, 0, 0},
                                                     {WM_TRANSFER_PROGRESS, 1, 0},
                                                     {WM_TRANSFER_PROGRESS, 2, 0},
                                                     {WM_TRANSFER_DONE, 0, 7}}));
}

TEST(MessageSink, PostsToAClosedWindowAreDropped) {
    ASSERT_TRUE(loadTestBundle());
    auto window = std::make_unique<KitWindow>();
    std::shared_ptr<TovikWindow> sink = window->messageSink();
    sink->post(WM_TRANSFER_PROGRESS, 1, 0); // still queued when the window goes
    window.reset();
    EXPECT_FALSE(std::static_pointer_cast<MessageSink>(sink)->attached());
    std::thread worker([sink] {
        for (int i = 0; i < 100; ++i)
            sink->post(WM_TRANSFER_PROGRESS, static_cast<uintptr_t>(i), 0);
    });
    worker.join();
    QCoreApplication::processEvents();
    SUCCEED(); // under the address sanitizer a delivery to the freed window fails this test
}

} // namespace
