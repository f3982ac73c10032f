/*
 * Keeps the content items of the open modal dialogs and decides whether an item may act by looking
 * for one of them among its ancestors.
 */
#include "app/screens/models/modalscope.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>

namespace baylo {

namespace {

// Process-wide: the window and every control in it share one answer.
QList<QPointer<QQuickItem>>& openDialogs()
{
    static QList<QPointer<QQuickItem>> open;
    return open;
}

} // namespace

void ModalScope::opened(QQuickItem* content)
{
    if (content && !openDialogs().contains(content))
        openDialogs().append(content);
}

void ModalScope::closed(QQuickItem* content) { openDialogs().removeAll(content); }

bool ModalScope::permits(const QQuickItem* item)
{
    auto& open = openDialogs();
    // A dialog destroyed without closed() leaves a null pointer, which would keep the list
    // non-empty and refuse every control outside a dialog.
    open.removeAll(nullptr);
    if (open.isEmpty())
        return true;
    // The walk starts at the item itself, so a content item is permitted too. A null item is
    // refused while a dialog is open.
    for (const QQuickItem* at = item; at; at = at->parentItem())
        for (const QPointer<QQuickItem>& content : open)
            if (content == at)
                return true;
    return false;
}

} // namespace baylo
