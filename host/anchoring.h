#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace baylo {

// Geometry of the panel that drops down from the status item. Qt's screen coordinates put the origin
// at the top left with y growing downwards, so "below the item" is a larger y.
namespace anchoring {
inline constexpr double kGap = 8.0;          // between the item's bottom edge and the window's top edge
inline constexpr double kMargin = 8.0;       // to every edge of the visible frame
inline constexpr double kAnchorFactor = 0.5; // centred on the item
} // namespace anchoring

// The window's top-left corner: centred under the item and kGap below it, then kept kMargin inside
// `visibleFrame`. When the window does not fit, the right and the top margin win.
[[nodiscard]] QPointF anchoredWindowOrigin(const QRectF& statusItem, const QRectF& visibleFrame, const QSizeF& window);

// How the window is placed as it opens: under the status item where the tray says where the item is;
// under the pointer, where the click on the item was, where it does not; centred where the desktop
// has no status item; not at all where the windowing system places windows itself (Wayland), which
// opens it centred.
enum class WindowPlacement { UnderItem, UnderPointer, Centred, ByWindowSystem };
[[nodiscard]] WindowPlacement windowPlacement(bool itemHasGeometry, bool hasStatusItem, bool canPosition);

// Centred in `visibleFrame`, kept kMargin inside it as anchoredWindowOrigin keeps it.
[[nodiscard]] QPointF centredWindowOrigin(const QRectF& visibleFrame, const QSizeF& window);

// The window's size and least size inside `visibleFrame`: what the app asked for, shrunk to leave
// kMargin on every side, its least size never above what fits (the page scrolls inside).
struct FittedSize {
    QSizeF size;
    QSizeF minimum;
};
[[nodiscard]] FittedSize fitWindowSize(const QSizeF& wanted, const QSizeF& wantedMinimum, const QRectF& visibleFrame);

// The visible frame of the screen that holds the status item: the screen whose frame contains the
// item's centre, else `fallback` (the primary screen's), else none.
struct ScreenFrames {
    QRectF frame;
    QRectF visibleFrame;
};
[[nodiscard]] std::optional<QRectF> visibleFrameForStatusItem(const QRectF& statusItem,
                                                              const QList<ScreenFrames>& screens,
                                                              const std::optional<QRectF>& fallback);

} // namespace baylo
