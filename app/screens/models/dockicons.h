#pragma once

#include <QQuickImageProvider>

namespace baylo {

// The pictures of the Dock items card, at image://dockicon/…: "file/<path>" from the platform's file icons
// (macOS), "theme/<name>" from the icon theme. Both parts are percent-encoded.
class DockIconProvider : public QQuickImageProvider {
public:
    DockIconProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace baylo
