#include "docksim/view/tileicon.h"

#include <QBitmap>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QRegion>

namespace docksim {

namespace {

// Freedesktop names for the apps a factory Dock pins, and a few more.
const QHash<QString, QStringList>& genericNames()
{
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

QColor tileColour(const ViewTile& tile)
{
    const QString key = tile.bundle.isEmpty() ? tile.label : tile.bundle;
    return QColor::fromHsv(int(qHash(key, 7) % 360), 150, 200);
}

} // namespace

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
    if (tile.type == QLatin1String("directory-tile")) {
        if (tile.label == QLatin1String("Downloads"))
            add(QStringLiteral("folder-download"));
        add(QStringLiteral("folder"));
    }
    return names;
}

QIcon themeIcon(const ViewTile& tile)
{
    for (const QString& name : iconNames(tile))
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    return {};
}

namespace {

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
    const QRect area = inner.toAlignedRect();
    QPixmap pixmap = icon.pixmap(area.size());
    // Themes stop at some size; a magnified tile still shows the app at its full size.
    if (pixmap.deviceIndependentSize().toSize().width() < area.width() &&
        pixmap.deviceIndependentSize().toSize().height() < area.height())
        pixmap = pixmap.scaled(area.size() * pixmap.devicePixelRatio(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QSize size = pixmap.deviceIndependentSize().toSize();
    return {pixmap, area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2)};
}

} // namespace

void paintTileIcon(QPainter& painter, const QRectF& rect, const ViewTile& tile, const QIcon& icon)
{
    const QRectF inner = iconArea(rect);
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
    font.setPixelSize(std::max(6, int(inner.height() * 0.5)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(inner, Qt::AlignCenter, text);
    painter.restore();
}

QRegion tileIconShape(int size, const QIcon& icon)
{
    const QRectF inner = iconArea(QRectF(0, 0, size, size));
    if (icon.isNull())
        return QRegion(letterShape(inner).toFillPolygon().toPolygon());
    const auto [pixmap, at] = iconPixmap(icon, inner);
    return QRegion(pixmap.mask()).translated(at);
}

} // namespace docksim
