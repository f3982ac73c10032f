#include "host/anchoring.h"

#include <gtest/gtest.h>

using baylo::anchoredWindowOrigin;
using baylo::ScreenFrames;
using baylo::visibleFrameForStatusItem;

namespace {

// A 1440 × 900 screen with a 24-point menu bar along the top.
const QRectF kVisible(0, 24, 1440, 876);
const QSizeF kWindow(400, 860 - 60);

struct Case {
    const char* name;
    QRectF item;
    QRectF visible;
    QSizeF window;
    QPointF origin;
};

} // namespace

TEST(Anchoring, PlacesTheWindowUnderTheItemInsideTheVisibleFrame)
{
    const Case cases[] = {
        // Centred under the item, its top edge 8 below the item's bottom edge.
        {"middle", QRectF(700, 0, 24, 24), kVisible, kWindow, QPointF(712 - 200, 32)},
        // Near the right end the right margin holds: 1440 - 8 - 400.
        {"right end", QRectF(1400, 0, 24, 24), kVisible, kWindow, QPointF(1032, 32)},
        // Near the left end the left margin holds.
        {"left end", QRectF(10, 0, 24, 24), kVisible, kWindow, QPointF(8, 32)},
        // Too short for the window: the top margin wins, the bottom runs past the frame.
        {"short screen", QRectF(700, 0, 24, 24), QRectF(0, 24, 1440, 700), QSizeF(400, 860), QPointF(512, 32)},
        // Too narrow as well: the right margin wins over the left one.
        {"narrow screen", QRectF(100, 0, 24, 24), QRectF(0, 24, 300, 900), QSizeF(400, 860), QPointF(-108, 32)},
        // A visible frame that does not start at the origin (a second screen to the left, a low item).
        {"offset frame", QRectF(-300, 100, 20, 20), QRectF(-1280, 60, 1280, 964), QSizeF(400, 500), QPointF(-490, 128)},
    };
    for (const Case& c : cases) {
        const QPointF origin = anchoredWindowOrigin(c.item, c.visible, c.window);
        EXPECT_DOUBLE_EQ(origin.x(), c.origin.x()) << c.name;
        EXPECT_DOUBLE_EQ(origin.y(), c.origin.y()) << c.name;
    }
}

TEST(Anchoring, UsesTheScreenThatHoldsTheItem)
{
    const ScreenFrames main{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)};
    const ScreenFrames second{QRectF(1440, 0, 1920, 1080), QRectF(1440, 30, 1920, 1000)};
    const QList<ScreenFrames> screens{main, second};

    const QRectF onSecond(3000, 0, 24, 30);
    EXPECT_EQ(visibleFrameForStatusItem(onSecond, screens, main.visibleFrame), second.visibleFrame);
    EXPECT_EQ(visibleFrameForStatusItem(QRectF(100, 0, 24, 24), screens, second.visibleFrame), main.visibleFrame);
    // An item no screen holds falls back to the main screen, and to nothing without one.
    EXPECT_EQ(visibleFrameForStatusItem(QRectF(9000, 0, 24, 24), screens, main.visibleFrame), main.visibleFrame);
    EXPECT_EQ(visibleFrameForStatusItem(QRectF(9000, 0, 24, 24), screens, std::nullopt), std::nullopt);

    // On the second screen the window stays inside that screen's right margin.
    const QPointF origin = anchoredWindowOrigin(onSecond, second.visibleFrame, QSizeF(400, 860));
    EXPECT_DOUBLE_EQ(origin.x(), 3012 - 200);
    EXPECT_DOUBLE_EQ(origin.y(), 38);
    const QPointF atEdge = anchoredWindowOrigin(QRectF(3340, 2, 24, 24), second.visibleFrame, QSizeF(400, 860));
    EXPECT_DOUBLE_EQ(atEdge.x(), 3360 - 8 - 400);
}

TEST(Anchoring, FitsTheWindowIntoShortScreens)
{
    const QSizeF wanted(400, 860);
    const QSizeF least(380, 760);
    const struct {
        const char* name;
        QRectF visible;
        QSizeF size;
        QSizeF minimum;
    } cases[] = {
        {"roomy", QRectF(0, 24, 1440, 876), wanted, least},
        // A 13-inch Mac: 900 points less the menu bar and a Dock along the bottom.
        {"13-inch with Dock", QRectF(0, 37, 1470, 845), QSizeF(400, 829), least},
        // A 1366 × 768 laptop with a panel: shorter than the least size too.
        {"768 pixels", QRectF(0, 28, 1366, 740), QSizeF(400, 724), QSizeF(380, 724)},
        {"narrow", QRectF(0, 0, 300, 900), QSizeF(284, 860), QSizeF(284, 760)},
        {"no room", QRectF(0, 0, 10, 10), QSizeF(0, 0), QSizeF(0, 0)},
    };
    for (const auto& c : cases) {
        const baylo::FittedSize fitted = baylo::fitWindowSize(wanted, least, c.visible);
        EXPECT_EQ(fitted.size, c.size) << c.name;
        EXPECT_EQ(fitted.minimum, c.minimum) << c.name;
        // Placed under an item in the middle, the fitted window lies whole inside the frame.
        const QRectF item(c.visible.center().x(), c.visible.top() - 24, 24, 24);
        const QRectF placed(anchoredWindowOrigin(item, c.visible, fitted.size), fitted.size);
        EXPECT_TRUE(c.visible.contains(placed) || fitted.size.isEmpty()) << c.name;
    }
}

TEST(Anchoring, PlacementFollowsWhatTheDesktopTells)
{
    using baylo::WindowPlacement;
    const struct {
        bool geometry, tray, positionable;
        WindowPlacement placement;
    } cases[] = {
        {true, true, true, WindowPlacement::UnderItem},
        {false, true, true, WindowPlacement::UnderPointer},   // a tray that gives no geometry
        {false, false, true, WindowPlacement::Centred},       // no tray at all
        {true, true, false, WindowPlacement::ByWindowSystem}, // Wayland places windows itself
        {false, false, false, WindowPlacement::ByWindowSystem},
    };
    for (const auto& c : cases)
        EXPECT_EQ(baylo::windowPlacement(c.geometry, c.tray, c.positionable), c.placement)
            << c.geometry << c.tray << c.positionable;
}

TEST(Anchoring, UnderThePointerOrCentredTheWindowStaysWholeOnA768PixelScreen)
{
    const QRectF visible(0, 28, 1366, 740);
    const baylo::FittedSize fitted = baylo::fitWindowSize(QSizeF(400, 860), QSizeF(380, 760), visible);
    // A click on a tray in any corner of the panel: the window hangs below the pointer, kept inside.
    for (const QPointF pointer : {QPointF(1350, 10), QPointF(5, 10), QPointF(683, 760), QPointF(700, 400)}) {
        const QRectF placed(anchoredWindowOrigin(QRectF(pointer, QSizeF(0, 0)), visible, fitted.size), fitted.size);
        EXPECT_TRUE(visible.contains(placed)) << pointer.x() << "," << pointer.y();
    }
    const QPointF under = anchoredWindowOrigin(QRectF(700, 10, 0, 0), visible, QSizeF(400, 500));
    EXPECT_EQ(under, QPointF(500, 36)) << "centred on the pointer, kept below the panel";

    const QPointF centred = baylo::centredWindowOrigin(visible, fitted.size);
    EXPECT_DOUBLE_EQ(centred.x(), 683 - 200);
    EXPECT_DOUBLE_EQ(centred.y(), 36);
    EXPECT_EQ(baylo::centredWindowOrigin(QRectF(0, 0, 1440, 900), QSizeF(400, 500)), QPointF(520, 200));
}
