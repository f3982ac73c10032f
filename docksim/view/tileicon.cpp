/*
 * Picks, draws and outlines the picture of a tile. Folders, stacks and links are drawn from
 * shapes; other tiles use a theme icon found by themeIcon, or their first letter on a coloured
 * square when there is none. paintTileIcon draws the picture and tileIconShape gives the region
 * for it. Both decide in the same order and share the helpers for area, letter square and pixmap,
 * so a change to one has to be made in the other, or the window's mask will no longer fit what is
 * drawn.
 */
#include "docksim/view/tileicon.h"

#include <QBitmap>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRectF>
#include <QRegion>

namespace docksim {

namespace {

// Freedesktop names for the apps a factory Dock pins, and a few more.
const QHash<QString, QStringList>& genericNames()
{
    // Built at the first call and kept. Names are tried from left to right: for com.apple.Maps
    // first maps, then mark-location.
    static const QHash<QString, QStringList> names{
        {QStringLiteral("com.apple.finder"), {QStringLiteral("system-file-manager")}},
        {QStringLiteral("com.apple.launchpad.launcher"),
         {QStringLiteral("view-app-grid"), QStringLiteral("applications-other")}},
        {QStringLiteral("com.apple.Safari"), {QStringLiteral("web-browser")}},
        {QStringLiteral("com.apple.MobileSMS"), {QStringLiteral("internet-chat"), QStringLiteral("user-available")}},
        {QStringLiteral("com.apple.mail"), {QStringLiteral("internet-mail"), QStringLiteral("mail-unread")}},
        {QStringLiteral("com.apple.Maps"), {QStringLiteral("maps"), QStringLiteral("mark-location")}},
        {QStringLiteral("com.apple.Photos"), {QStringLiteral("image-viewer"), QStringLiteral("emblem-photos")}},
        {QStringLiteral("com.apple.FaceTime"), {QStringLiteral("camera-web"), QStringLiteral("camera-video")}},
        {QStringLiteral("com.apple.iCal"), {QStringLiteral("office-calendar"), QStringLiteral("appointment-soon")}},
        {QStringLiteral("com.apple.Notes"), {QStringLiteral("accessories-text-editor")}},
        {QStringLiteral("com.apple.Music"), {QStringLiteral("multimedia-player")}},
        {QStringLiteral("com.apple.AppStore"), {QStringLiteral("system-software-install")}},
        {QStringLiteral("com.apple.systempreferences"), {QStringLiteral("preferences-system")}},
        {QStringLiteral("com.apple.Terminal"), {QStringLiteral("utilities-terminal")}},
        {QStringLiteral("com.apple.calculator"), {QStringLiteral("accessories-calculator")}},
    };
    return names;
}

// The fixed seed keeps the hue independent of the one Qt picks at random for each process. The
// remainder fits the hue circle: a hash of 725 gives hue 5. Saturation and value are constant, so
// tiles differ in hue alone.
QColor tileColour(const ViewTile& tile)
{
    const QString key = tile.bundle.isEmpty() ? tile.label : tile.bundle;
    return QColor::fromHsv(int(qHash(key, 7) % 360), 150, 200);
}

} // namespace

// Candidates from the most specific to the most general, without empty names or repeats. Bundle
// com.apple.Safari with label Safari gives com.apple.Safari, safari, web-browser: the label's
// safari is already there.
QStringList iconNames(const ViewTile& tile)
{
    QStringList names;
    const auto add = [&names](const QString& name) {
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    };
    add(tile.bundle);
    add(tile.bundle.section(QLatin1Char('.'), -1).toLower());
    add(tile.label.toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
    for (const QString& name : genericNames().value(tile.bundle))
        add(name);
    // Added last, so that a name of the file's own wins over the general document icon.
    if (tile.kind == TileKind::File)
        add(QStringLiteral("text-x-generic"));
    return names;
}

// The first candidate the theme has wins. A null icon is a normal result and makes the callers
// fall back to the letter.
QIcon themeIcon(const ViewTile& tile)
{
    for (const QString& name : iconNames(tile))
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    return {};
}

namespace {

// The inset comes from the width and is used on all four sides: a tile of 50 loses 3 on each and
// leaves 44.
QRectF iconArea(const QRectF& rect)
{
    // Like the Dock's own icons, a little inside the tile.
    const double inset = rect.width() * 0.06;
    return rect.adjusted(inset, inset, -inset, -inset);
}

QPainterPath letterShape(const QRectF& inner)
{
    QPainterPath shape;
    shape.addRoundedRect(inner, inner.width() * 0.22, inner.height() * 0.22);
    return shape;
}

// The theme's picture for the area and where it goes: centred, as QIcon::paint would.
std::pair<QPixmap, QPoint> iconPixmap(const QIcon& icon, const QRectF& inner)
{
    // The smallest whole-pixel rectangle around the area, since pixmaps are placed on whole pixels
    // here.
    const QRect area = inner.toAlignedRect();
    QPixmap pixmap = icon.pixmap(area.size());
    // Themes stop at some size; a magnified tile still shows the app at its full size.
    if (pixmap.deviceIndependentSize().toSize().width() < area.width() &&
        pixmap.deviceIndependentSize().toSize().height() < area.height())
        pixmap = pixmap.scaled(area.size() * pixmap.devicePixelRatio(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Measured again, as scaling may have changed it and kept the picture's proportions: one of 44
    // by 30 in an area of 44 by 44 is moved down by 7.
    const QSize size = pixmap.deviceIndependentSize().toSize();
    return {pixmap, area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2)};
}

// Sheets lying on each other, each a little higher and to the side, as the Dock shows a stack.
void paintStack(QPainter& painter, const QRectF& inner, const QColor& colour)
{
    const double w = inner.width();
    // With the largest offset of 0.2 the three sheets together cover 0.1 to 0.92 of the width both
    // ways, so the stack stays inside the area.
    const QRectF sheet(inner.left() + w * 0.1, inner.top() + w * 0.3, w * 0.62, w * 0.62);
    const QPointF offsets[] = {{0, 0}, {w * 0.1, -w * 0.1}, {w * 0.2, -w * 0.2}};
    for (int i = 0; i < 3; ++i) {
        const QRectF r = sheet.translated(offsets[i]);
        // The outline grows with the tile but never gets thinner than 1: it is 1 up to a width of
        // 48 and 2 at 96.
        painter.setPen(QPen(colour.darker(160), std::max(1.0, w / 48)));
        // The sheets are drawn from back to front and get darker on the way: lighter by 130, by
        // 120, then the plain colour.
        painter.setBrush(i == 2 ? colour : colour.lighter(130 - 10 * i));
        painter.drawRoundedRect(r, w * 0.06, w * 0.06);
    }
}

void paintFolder(QPainter& painter, const QRectF& inner, const QColor& colour)
{
    const double w = inner.width();
    const double h = inner.height();
    QPainterPath tab;
    tab.addRoundedRect(QRectF(inner.left() + w * 0.06, inner.top() + h * 0.16, w * 0.38, h * 0.2), w * 0.05, w * 0.05);
    // The body starts at 0.26 of the height and the tab ends at 0.36, so the body has to be drawn
    // second to cover the tab's lower half.
    const QRectF body(inner.left() + w * 0.06, inner.top() + h * 0.26, w * 0.88, h * 0.6);
    painter.setPen(QPen(colour.darker(160), std::max(1.0, w / 48)));
    painter.setBrush(colour.darker(115));
    painter.drawPath(tab);
    painter.setBrush(colour);
    painter.drawRoundedRect(body, w * 0.07, w * 0.07);
}

// A globe, with the label under it on tiles large enough to read it.
void paintLink(QPainter& painter, const QRectF& inner, const QString& label)
{
    const double w = inner.width();
    // The width is that of the inset area: a tile of 36 leaves 31.68 and gets no label, one of 37
    // leaves 32.56 and does.
    const bool labelled = w >= 32 && !label.isEmpty();
    // With a label the globe shrinks and moves up, ending at 0.68 of the width and leaving the
    // rest for text. Without one it is larger and centred.
    const double d = labelled ? w * 0.62 : w * 0.84;
    const QRectF globe(inner.center().x() - d / 2, inner.top() + (labelled ? w * 0.06 : (w - d) / 2), d, d);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 250, 252));
    painter.drawRoundedRect(inner, w * 0.22, w * 0.22);
    // The gradient's centre lies up and to the left of the globe's, so the light seems to fall
    // from there.
    QRadialGradient sea(globe.center() - QPointF(d * 0.2, d * 0.2), d * 0.7);
    sea.setColorAt(0, QColor(110, 180, 250));
    sea.setColorAt(1, QColor(30, 100, 200));
    painter.setBrush(sea);
    painter.drawEllipse(globe);
    painter.setPen(QPen(QColor(255, 255, 255, 200), std::max(1.0, w / 60)));
    painter.setBrush(Qt::NoBrush);
    // Taking 30% off both sides leaves a narrow ellipse of full height, which reads as two
    // meridians.
    painter.drawEllipse(globe.adjusted(d * 0.3, 0, -d * 0.3, 0));
    painter.drawLine(QPointF(globe.center().x(), globe.top()), QPointF(globe.center().x(), globe.bottom()));
    painter.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
    for (const double y : {0.25, 0.75}) {
        const double at = globe.top() + d * y;
        // Half a chord at a quarter of the diameter: the root of 0.5² - 0.25² is about 0.433.
        const double half = d * 0.433; // the globe's half width a quarter from its top
        painter.drawLine(QPointF(globe.center().x() - half, at), QPointF(globe.center().x() + half, at));
    }
    if (!labelled)
        return;
    QFont font = painter.font();
    // A fifth of the width, 10 for an area of 50, and at least 6 to stay legible.
    font.setPixelSize(std::max(6, int(w * 0.2)));
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 44));
    const QRectF text(inner.left() + w * 0.04, globe.bottom(), w * 0.92, inner.bottom() - globe.bottom());
    // A label too long for the tile ends in an ellipsis instead of running over its neighbours.
    painter.drawText(text, Qt::AlignCenter, QFontMetricsF(font).elidedText(label, Qt::ElideRight, text.width()));
}

} // namespace

void paintTileIcon(QPainter& painter, const QRectF& rect, const ViewTile& tile, const QIcon& icon)
{
    const QRectF inner = iconArea(rect);
    // The kind is checked before the icon, so an icon passed for a folder or link has no effect.
    if (tile.kind == TileKind::Folder || tile.kind == TileKind::Url) {
        // The helpers change pen, brush and font; the caller gets its painter back as it was. The
        // pixmap branch below changes none of these and needs no save.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        if (tile.kind == TileKind::Url)
            paintLink(painter, inner, tile.label);
        else if (tile.asFolder)
            paintFolder(painter, inner, QColor(90, 170, 235));
        else
            paintStack(painter, inner, tileColour(tile));
        painter.restore();
        return;
    }
    if (!icon.isNull()) {
        const auto [pixmap, at] = iconPixmap(icon, inner);
        painter.drawPixmap(at, pixmap);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = letterShape(inner);
    const QColor colour = tileColour(tile);
    QLinearGradient fill(inner.topLeft(), inner.bottomLeft());
    fill.setColorAt(0, colour.lighter(115));
    fill.setColorAt(1, colour.darker(115));
    painter.fillPath(shape, fill);
    const QString text = tile.label.isEmpty() ? QStringLiteral("?") : tile.label.left(1).toUpper();
    QFont font = painter.font();
    font.setBold(true);
    // Half the area's height, with a lower limit because a pixel size must be above zero.
    font.setPixelSize(std::max(6, int(inner.height() * 0.5)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(inner, Qt::AlignCenter, text);
    painter.restore();
}

// The region is for a square tile at the origin; the caller moves it to the tile's place.
QRegion tileIconShape(int size, const ViewTile& tile, const QIcon& icon)
{
    const QRectF inner = iconArea(QRectF(0, 0, size, size));
    // The whole area stands for the drawing here, so the gaps around a stack or folder count as
    // part of the tile.
    if (tile.kind == TileKind::Folder || tile.kind == TileKind::Url)
        return QRegion(inner.toAlignedRect());
    if (icon.isNull())
        return QRegion(letterShape(inner).toFillPolygon().toPolygon());
    const auto [pixmap, at] = iconPixmap(icon, inner);
    // Follows the picture's own transparency, at the same offset paintTileIcon draws it.
    return QRegion(pixmap.mask()).translated(at);
}

} // namespace docksim
