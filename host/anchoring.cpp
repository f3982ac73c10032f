/*
 * Computes where the window goes and how large it may be, from plain rectangles and without
 * keeping state. The caller chooses a placement, finds the visible frame and fits the size before
 * asking for an origin, because the origin depends on the final size.
 */
#include "host/anchoring.h"

#include <algorithm>

namespace baylo {

QPointF anchoredWindowOrigin(const QRectF& statusItem, const QRectF& visibleFrame, const QSizeF& window)
{
    using namespace anchoring;
    const double wantedX = statusItem.center().x() - kAnchorFactor * window.width();
    const double wantedY = statusItem.bottom() + kGap;

    const double minX = visibleFrame.left() + kMargin;
    const double maxX = visibleFrame.right() - window.width() - kMargin;
    // The top limit is applied last so that it wins on a screen too short for the window.
    const double minY = visibleFrame.top() + kMargin;
    const double maxY = visibleFrame.bottom() - window.height() - kMargin;

    // The right limit is applied last and so beats the left one. In a frame from 0 to 1440, a
    // 400-wide window under an item centred at 1400 wants 1200 and gets 1032.
    const double x = std::min(std::max(wantedX, minX), maxX);
    const double y = std::max(std::min(wantedY, maxY), minY);
    return {x, y};
}

WindowPlacement windowPlacement(bool itemHasGeometry, bool hasStatusItem, bool canPosition)
{
    if (!canPosition)
        return WindowPlacement::ByWindowSystem;
    if (!hasStatusItem)
        return WindowPlacement::Centred;
    return itemHasGeometry ? WindowPlacement::UnderItem : WindowPlacement::UnderPointer;
}

QPointF centredWindowOrigin(const QRectF& visibleFrame, const QSizeF& window)
{
    // A zero-height "item" at the point whose centre puts the window's centre there after kGap.
    const QPointF centre = visibleFrame.center();
    // With the centre at y 450 and a height of 600, the point lies at 142 and the window's top at
    // 150.
    const QRectF point(centre.x(), centre.y() - window.height() / 2 - anchoring::kGap, 0, 0);
    return anchoredWindowOrigin(point, visibleFrame, window);
}

FittedSize fitWindowSize(const QSizeF& wanted, const QSizeF& wantedMinimum, const QRectF& visibleFrame)
{
    using namespace anchoring;
    // A frame narrower than both margins gives zero room, not a negative size.
    const QSizeF room(std::max(0.0, visibleFrame.width() - 2 * kMargin),
                      std::max(0.0, visibleFrame.height() - 2 * kMargin));
    const QSizeF size = wanted.boundedTo(room);
    // Bounded by the fitted size, not by the room, so the minimum cannot exceed the size even if
    // the caller's did.
    return {size, wantedMinimum.boundedTo(size)};
}

std::optional<QRectF> visibleFrameForStatusItem(const QRectF& statusItem, const QList<ScreenFrames>& screens,
                                                const std::optional<QRectF>& fallback)
{
    const QPointF centre = statusItem.center();
    for (const ScreenFrames& s : screens) {
        // QRectF counts its edges as inside, so a centre on an edge two screens share goes to the
        // one listed first.
        if (s.frame.contains(centre))
            return s.visibleFrame;
    }
    return fallback;
}

} // namespace baylo
