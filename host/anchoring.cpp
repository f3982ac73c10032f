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

    const double x = std::min(std::max(wantedX, minX), maxX);
    const double y = std::max(std::min(wantedY, maxY), minY);
    return {x, y};
}

FittedSize fitWindowSize(const QSizeF& wanted, const QSizeF& wantedMinimum, const QRectF& visibleFrame)
{
    using namespace anchoring;
    const QSizeF room(std::max(0.0, visibleFrame.width() - 2 * kMargin),
                      std::max(0.0, visibleFrame.height() - 2 * kMargin));
    const QSizeF size = wanted.boundedTo(room);
    return {size, wantedMinimum.boundedTo(size)};
}

std::optional<QRectF> visibleFrameForStatusItem(const QRectF& statusItem, const QList<ScreenFrames>& screens,
                                                const std::optional<QRectF>& fallback)
{
    const QPointF centre = statusItem.center();
    for (const ScreenFrames& s : screens) {
        if (s.frame.contains(centre))
            return s.visibleFrame;
    }
    return fallback;
}

} // namespace baylo
