#pragma once

#include "docksim/view/viewstate.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <optional>

namespace docksim {

enum class ItemKind { App, Spacer, SmallSpacer, FlexSpacer, Divider };

// One place along the Dock: a tile of the state file (tile is its index there) or a divider. App
// stands for every tile that shows a picture: apps, files, folders and links.
struct DockItem {
    ItemKind kind = ItemKind::App;
    int tile = -1;
    bool indicator = false; // a running app with show-process-indicators on
};

// The Dock's places in order: a divider goes before the recent apps and before persistent-others,
// where the Dock draws its separators.
[[nodiscard]] QList<DockItem> dockItems(const ViewState& state);

// Where everything is at one moment, in the window's own coordinates.
struct DockFrame {
    QRectF panel;
    QList<QRectF> items; // one per DockItem
    QList<QRectF> dots;  // one per DockItem; empty where there is no indicator
    QRect edgeStrip;     // where a pointer at the screen edge brings a hidden Dock back
};

class DockLayout {
public:
    DockLayout() = default;
    DockLayout(QList<DockItem> items, const ViewSettings& settings, const QRect& screen);

    // In screen coordinates: at the edge given by orientation, centred along it, room for magnified tiles.
    [[nodiscard]] QRect window() const { return m_window; }
    // The tile size drawn: the setting, made smaller when the Dock would not fit the screen edge.
    [[nodiscard]] int tileSize() const { return m_tile; }
    // How long each flex spacer is while nothing is magnified: the free room along the screen edge
    // shared among them, at least a small spacer's length. 0 when there is none.
    [[nodiscard]] double flexLength() const { return m_flex; }
    [[nodiscard]] Edge edge() const { return m_edge; }
    [[nodiscard]] const QList<DockItem>& items() const { return m_items; }

    // pointer: where the pointer is over the window (magnification follows it), if at all;
    // hidden: 0 shown … 1 slid away past the screen edge.
    [[nodiscard]] DockFrame frame(std::optional<QPointF> pointer, double hidden) const;

    // The item under a point of the window, or -1.
    [[nodiscard]] static int itemAt(const DockFrame& frame, const QPointF& point);

private:
    QList<DockItem> m_items;
    Edge m_edge = Edge::Bottom;
    int m_tile = 48;
    int m_large = 48; // largest magnified size; the tile size when magnification is off
    double m_flex = 0;
    QRect m_window;

    // Along the edge, for an item of that size; a flex spacer's size is its length.
    [[nodiscard]] double length(ItemKind kind, double size) const;
    // Along the edge while nothing is magnified.
    [[nodiscard]] double restLength(ItemKind kind) const;
    [[nodiscard]] int padding() const;
    [[nodiscard]] double thickness() const; // across the edge
    [[nodiscard]] double lengthAlong() const;
    // Sizes and the row's start along a window of that length for a pointer at `along`, if any.
    [[nodiscard]] QList<double> sizes(std::optional<double> along, double windowLength, double& start) const;
    [[nodiscard]] QRectF place(double along, double across, double alongLength, double acrossLength) const;
};

} // namespace docksim
