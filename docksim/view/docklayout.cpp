/*
 * Computes where the items, dots and panel of the Dock lie: at rest, magnified under the pointer
 * or slid past the screen edge. dockItems turns the tiles into a row with dividers. The DockLayout
 * constructor fits that row to the screen and fixes the window, and frame then gives the
 * rectangles for one pointer position. Positions are worked out along and across the screen edge,
 * and place turns them into window coordinates. The constructor settles tile size, flex length and
 * large size before it measures the window, since the measuring reads all three.
 */
#include "docksim/view/docklayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace docksim {

namespace {

constexpr int smallestTile = 16;
constexpr int edgeGap = 2; // between the screen edge and the panel
// How many tile widths either side of the pointer magnification reaches.
constexpr double reach = 2.5;

int dividerLength(int tile) { return std::max(9, tile / 3); }
int dotSize(int tile) { return std::max(3, tile / 12); }

} // namespace

// Sections other than recents and others count as one group of apps. Tiles from apps, apps,
// recents, others give App, App, Divider, App, Divider, App, if none is a spacer.
QList<DockItem> dockItems(const ViewState& state)
{
    QList<DockItem> items;
    QString group;
    for (int i = 0; i < state.tiles.size(); ++i) {
        const ViewTile& t = state.tiles[i];
        const QString g = t.section == QLatin1String("recents") || t.section == QLatin1String("others")
                              ? t.section
                              : QStringLiteral("apps");
        // The group is empty only before the first tile, so the row never starts with a divider. A
        // divider belongs to no tile and carries -1 as its index.
        if (g != group && !group.isEmpty())
            items.push_back({ItemKind::Divider, -1, false});
        group = g;
        DockItem item{ItemKind::App, i, t.running && state.settings.showIndicators};
        if (t.kind == TileKind::Spacer)
            item = {ItemKind::Spacer, i, false};
        else if (t.kind == TileKind::SmallSpacer)
            item = {ItemKind::SmallSpacer, i, false};
        else if (t.kind == TileKind::FlexSpacer)
            item = {ItemKind::FlexSpacer, i, false};
        items.push_back(item);
    }
    return items;
}

DockLayout::DockLayout(QList<DockItem> items, const ViewSettings& settings, const QRect& screen)
    : m_items(std::move(items))
    , m_edge(settings.orientation)
    , m_tile(settings.tileSize)
{
    // Like the Dock, shrink the tiles until the row fits the edge it sits on, flex spacers at their
    // shortest; then they share what room is left.
    const int room = (m_edge == Edge::Bottom ? screen.width() : screen.height()) - 2 * edgeGap;
    // Reads m_tile anew at each call, because padding and dividers shrink along with the tiles.
    const auto fixedLength = [&] {
        double total = 2 * padding();
        for (const DockItem& item : m_items)
            total += item.kind == ItemKind::FlexSpacer ? 0 : length(item.kind, m_tile);
        return total;
    };
    const auto flexes = std::count_if(m_items.begin(), m_items.end(),
                                      [](const DockItem& item) { return item.kind == ItemKind::FlexSpacer; });
    // With a room of 996 and 30 apps at 48 the row needs 1452; at 33 it is still 998, and at 32 it
    // is 968 and fits. Below the smallest tile nothing shrinks further, even if the row is too
    // long.
    while (m_tile > smallestTile && fixedLength() + flexes * length(ItemKind::SmallSpacer, m_tile) > room)
        --m_tile;
    // Ten apps at 48 take 492 with padding, so two flex spacers in a room of 996 get 252 each. The
    // lower limit matters when the row is too long even at the smallest tile.
    if (flexes > 0)
        m_flex = std::max(length(ItemKind::SmallSpacer, m_tile), (room - fixedLength()) / double(flexes));
    // Compared with the tile size after shrinking, so magnification never makes a tile smaller.
    m_large = settings.magnification ? std::max(m_tile, settings.largeSize) : m_tile;

    // Long enough for the row magnified under the pointer anywhere along it, within the screen.
    double total = 0;
    for (const DockItem& item : m_items)
        total += restLength(item.kind);
    // Half is the farthest the row reaches from its centre on either side.
    double half = total / 2;
    if (m_large > m_tile) {
        // The pointer at every item boundary and centre of the unmagnified row.
        QList<double> samples;
        double at = 0;
        for (const DockItem& item : m_items) {
            const double len = restLength(item.kind);
            // Boundaries matter as much as centres. One app of 48 growing to 96 reaches 48 from
            // the row's centre with the pointer on its middle, but about 67.4 with the pointer at
            // its start, where it grows to 91.4 on one side only.
            samples << at << at + len / 2;
            at += len;
        }
        samples << at;
        for (const double p : samples) {
            double start = 0;
            // The window has no size yet, so the row's own length is passed; the row at rest then
            // starts at 0.
            const QList<double> mag = sizes(p, total, start);
            double end = start;
            for (int i = 0; i < m_items.size(); ++i)
                end += length(m_items[i].kind, mag[i]);
            half = std::max({half, total / 2 - start, end - total / 2});
        }
    }
    // Doubled because the window is centred on the edge and must hold the larger reach on both
    // sides.
    const int needed = 2 * (int(std::ceil(half)) + padding());
    const int along = std::min(needed, m_edge == Edge::Bottom ? screen.width() : screen.height());
    const int across = int(std::ceil(thickness()));
    switch (m_edge) {
    case Edge::Bottom:
        m_window =
            QRect(screen.x() + (screen.width() - along) / 2, screen.y() + screen.height() - across, along, across);
        break;
    case Edge::Left:
        m_window = QRect(screen.x(), screen.y() + (screen.height() - along) / 2, across, along);
        break;
    case Edge::Right:
        m_window =
            QRect(screen.x() + screen.width() - across, screen.y() + (screen.height() - along) / 2, across, along);
        break;
    }
}

int DockLayout::padding() const { return std::max(4, m_tile / 8); }

// Turns an item's size into its length along the edge. A divider ignores the size and follows the
// tile at rest, so it does not magnify.
double DockLayout::length(ItemKind kind, double size) const
{
    switch (kind) {
    case ItemKind::App:
    case ItemKind::Spacer:
        return size;
    case ItemKind::SmallSpacer:
        return size / 2;
    case ItemKind::FlexSpacer:
        return size;
    case ItemKind::Divider:
        return dividerLength(m_tile);
    }
    return size;
}

// Flex spacers have their own length at rest; the rest of the kinds derive theirs from the tile
// size.
double DockLayout::restLength(ItemKind kind) const
{
    return kind == ItemKind::FlexSpacer ? m_flex : length(kind, m_tile);
}

// Counts the large tile, so the window has room across for a fully magnified icon.
double DockLayout::thickness() const { return edgeGap + 2 * padding() + m_large; }

double DockLayout::lengthAlong() const { return m_edge == Edge::Bottom ? m_window.width() : m_window.height(); }

// Returns one size per item, in row order, and sets start to where the row begins. Without a
// pointer or magnification that is the centred row at rest.
QList<double> DockLayout::sizes(std::optional<double> along, double windowLength, double& start) const
{
    QList<double> out;
    out.reserve(m_items.size());
    double total = 0;
    for (const DockItem& item : m_items) {
        total += restLength(item.kind);
        out.push_back(item.kind == ItemKind::FlexSpacer ? m_flex : m_tile);
    }
    const double baseStart = (windowLength - total) / 2;
    start = baseStart;
    if (!along || m_large <= m_tile)
        return out;
    // Each tile grows with its distance to the pointer on the unmagnified row, and the row is
    // placed so that the point under the pointer stays under it.
    double at = baseStart;
    int anchor = -1;
    double fraction = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        const ItemKind kind = m_items[i].kind;
        const double len = restLength(kind);
        // Distance from the pointer to the item's centre, in tile widths.
        const double d = std::abs(*along - (at + len / 2)) / m_tile;
        // A cosine falls smoothly from 1 at the pointer to 0 at the reach. With tiles of 48
        // growing to 96, an item 60 away is at 1.25 widths, gets half the growth and becomes 72.
        const double grow = d < reach ? (1 + std::cos(std::numbers::pi * d / reach)) / 2 : 0;
        if (kind != ItemKind::FlexSpacer && kind != ItemKind::Divider)
            out[i] = m_tile + (m_large - m_tile) * grow;
        // The anchor is the item under the pointer, and fraction tells how far into it the pointer
        // is. Off the row the anchor stays -1.
        if (anchor < 0 && *along >= baseStart && *along < at + len) {
            anchor = i;
            fraction = std::clamp((*along - at) / len, 0.0, 1.0);
        }
        at += len;
    }

    // Flex spacers give up what the tiles grow, down to a small spacer's length, so that a row as
    // long as the edge stays on it: those before the pointer what grows before it, those after
    // the rest. With spacers on one side only, they give up all and the row's far end stays put.
    double growth[2] = {0, 0}; // before the pointer, after it (all "before" when it is off the row)
    int flexes[2] = {0, 0};
    for (int i = 0; i < m_items.size(); ++i) {
        const ItemKind kind = m_items[i].kind;
        const int side = anchor >= 0 && i > anchor ? 1 : 0;
        if (kind == ItemKind::FlexSpacer) {
            // A flex spacer under the pointer is not counted and keeps its length.
            if (i != anchor)
                ++flexes[side];
            continue;
        }
        const double g = length(kind, out[i]) - restLength(kind);
        if (i == anchor) {
            // The anchor's own growth is split at the pointer: a quarter of the way in, a quarter
            // of it counts as before.
            growth[0] += fraction * g;
            growth[1] += (1 - fraction) * g;
        } else {
            growth[side] += g;
        }
    }
    if (flexes[0] + flexes[1] > 0) {
        const bool both = flexes[0] > 0 && flexes[1] > 0;
        for (int i = 0; i < m_items.size(); ++i) {
            const int side = anchor >= 0 && i > anchor ? 1 : 0;
            if (m_items[i].kind != ItemKind::FlexSpacer || i == anchor)
                continue;
            // With spacers on one side only, growth of 30 before and 50 after takes 80 from a
            // single spacer there. The divisor is not zero, as this spacer was itself counted on
            // its side.
            const double by = both ? growth[side] / flexes[side] : (growth[0] + growth[1]) / flexes[side];
            out[i] = std::max(length(ItemKind::SmallSpacer, m_tile), m_flex - by);
        }
    }
    if (anchor < 0)
        return out;
    if (flexes[0] + flexes[1] > 0 && (flexes[0] == 0 || flexes[1] == 0)) {
        double magnified = 0;
        for (int i = 0; i < m_items.size(); ++i)
            magnified += length(m_items[i].kind, out[i]);
        // Spacers before the pointer keep the row's far end in place, so the start moves by
        // whatever change in length they could not absorb; otherwise the start stays.
        start = flexes[0] > 0 ? baseStart + total - magnified : baseStart;
        return out;
    }
    double before = 0;
    for (int i = 0; i < anchor; ++i)
        before += length(m_items[i].kind, out[i]);
    // Solved for the start that puts the same fraction of the anchor under the pointer. If spacers
    // on both sides absorb all the growth, this equals the start at rest.
    start = *along - before - fraction * length(m_items[anchor].kind, out[anchor]);
    return out;
}

// Across counts from the screen edge inwards, so it is turned round for the bottom and right
// edges. In a window 110 high, a tile of 48 at 8 from the bottom edge gets y = 54.
QRectF DockLayout::place(double along, double across, double alongLength, double acrossLength) const
{
    switch (m_edge) {
    case Edge::Bottom:
        return {along, m_window.height() - across - acrossLength, alongLength, acrossLength};
    case Edge::Left:
        return {across, along, acrossLength, alongLength};
    case Edge::Right:
        return {m_window.width() - across - acrossLength, along, acrossLength, alongLength};
    }
    return {};
}

DockFrame DockLayout::frame(std::optional<QPointF> pointer, double hidden) const
{
    DockFrame f;
    std::optional<double> along;
    if (pointer)
        along = m_edge == Edge::Bottom ? pointer->x() : pointer->y();
    double start = 0;
    const QList<double> size = sizes(along, lengthAlong(), start);
    const int pad = padding();
    // Slid away: everything moves past the screen edge by its own thickness.
    const double shift = -std::clamp(hidden, 0.0, 1.0) * (edgeGap + 2 * pad + m_tile + 1);
    // For tiles of 48 the full shift is 63. It takes the panel, 60 thick and 2 from the edge, to
    // -61, so its inner side ends at -1, just out of view.
    const double near = edgeGap + pad + shift;

    double at = start;
    const int dot = dotSize(m_tile);
    for (int i = 0; i < m_items.size(); ++i) {
        const ItemKind kind = m_items[i].kind;
        const double len = length(kind, size[i]);
        // The size of a flex spacer is its length along the row, so across it takes the tile size
        // instead.
        const double across = kind == ItemKind::Divider || kind == ItemKind::FlexSpacer ? m_tile : size[i];
        f.items.push_back(place(at, near, len, across));
        // Items without an indicator get an empty rectangle, which keeps dots and items on the
        // same indices. The dot is centred in the padding between the panel's outer side and the
        // icon.
        f.dots.push_back(m_items[i].indicator
                             ? place(at + len / 2 - dot / 2.0, edgeGap + pad / 2.0 - dot / 2.0 + shift, dot, dot)
                             : QRectF());
        at += len;
    }
    // Follows the magnified row along the edge but keeps the resting thickness, so grown icons
    // stand out beyond it.
    f.panel = place(start - pad, edgeGap + shift, at - start + 2 * pad, m_tile + 2 * pad);

    // The strip is measured from the row at rest and without the shift, so neither the pointer nor
    // hiding moves it.
    double baseStart = 0;
    (void)sizes(std::nullopt, lengthAlong(), baseStart);
    double total = 0;
    for (const DockItem& item : m_items)
        total += restLength(item.kind);
    f.edgeStrip = place(baseStart - pad, 0, total + 2 * pad, 1).toAlignedRect();
    return f;
}

// The index matches the item list the frame was made from. Borders count as inside, so a point
// shared by two items goes to the earlier one; -1 means none was hit.
int DockLayout::itemAt(const DockFrame& frame, const QPointF& point)
{
    for (int i = 0; i < frame.items.size(); ++i)
        if (frame.items[i].contains(point))
            return i;
    return -1;
}

} // namespace docksim
