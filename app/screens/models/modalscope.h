#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace baylo {

// Which controls may act while a modal dialog is open: only those inside it. A modal popup already keeps
// the pointer and the keyboard from the page behind it; accessibility actions (a screen reader's Press,
// Toggle, a slider's value) reach an item directly, so every control asks here first. Each modal dialog
// says when it opens and closes, with the item that holds its controls.
class ModalScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE void opened(QQuickItem* content);
    Q_INVOKABLE void closed(QQuickItem* content);
    // True unless a modal dialog is open and `item` is not inside one.
    Q_INVOKABLE bool allows(QQuickItem* item) const { return permits(item); }

    [[nodiscard]] static bool permits(const QQuickItem* item);
};

} // namespace baylo
