/*
 * Serves the Dock tiles' pictures to QML by splitting the address into a kind and a
 * percent-encoded name; an unknown kind, or a missing file icon service, gives a null image.
 */
#include "app/screens/models/dockicons.h"

#include "engine/services.h"

#include <QIcon>
#include <QUrl>

namespace baylo {

namespace {

constexpr int kDefaultPixels = 64;

} // namespace

DockIconProvider::DockIconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage DockIconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    // Icons are asked for as squares of the longer side, so a request for 32 by 48 fetches 48
    // pixels.
    const int pixels =
        requestedSize.isValid() ? std::max(requestedSize.width(), requestedSize.height()) : kDefaultPixels;
    const QString kind = id.section(QLatin1Char('/'), 0, 0);
    const QString name = QUrl::fromPercentEncoding(id.section(QLatin1Char('/'), 1).toLatin1());
    QImage image;
    if (kind == QLatin1String("file")) {
        if (const auto icons = engine::Services::instance().fileIcons())
            image = QImage::fromData(icons->iconFor(name, pixels));
    } else if (kind == QLatin1String("theme")) {
        image = QIcon::fromTheme(name).pixmap(pixels, pixels).toImage();
    }
    if (size)
        *size = image.size();
    return image;
}

} // namespace baylo
