/*
 * Mirrors the stored undo-history preference in m_value, writes a toggle through to the store, and
 * takes the icon's colour from the mode of the screen's Dock.
 */
#include "app/screens/models/undohistoryswitch.h"
#include "app/screens/models/homescreen.h"

#include "app/history/journal.h"
#include "app/screens/models/settingsrows.h"

#include <QKeySequence>

namespace baylo {

UndoHistorySwitch::UndoHistorySwitch(QObject* parent)
    : QObject(parent)
    , m_value(undoHistoryEnabled())
{
}

HomeScreen* UndoHistorySwitch::screen() const { return m_screen; }

void UndoHistorySwitch::setScreen(HomeScreen* screen)
{
    if (m_screen == screen)
        return;
    // The old screen is needed to reach its dock, so this precedes the reassignment; otherwise the
    // old Dock's mode changes would keep arriving here.
    if (m_screen)
        disconnect(m_screen->dock(), nullptr, this, nullptr);
    m_screen = screen;
    if (m_screen)
        connect(m_screen->dock(), &DockController::modeChanged, this, &UndoHistorySwitch::iconColourChanged);
    emit screenChanged();
    emit iconColourChanged();
}

QString UndoHistorySwitch::sublabel()
{
    return QStringLiteral("Saves the Dock before each change so that %1 can take it back.")
        .arg(QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText));
}

QColor UndoHistorySwitch::iconColour() const
{
    // With no screen the tint is that of a Dock that is not minimal.
    return QColor::fromRgba(tintColour(Tint::Blue, m_screen && m_screen->dock()->minimal()));
}

void UndoHistorySwitch::commit(int index, bool on)
{
    Q_UNUSED(index);
    const bool stored = setUndoHistoryEnabled(on);
    // The switch shows what the store holds, whatever was asked.
    m_value = undoHistoryEnabled();
    // Sent even when the value stayed as it was, so that bindings read it again after a failed
    // save.
    emit valueChanged();
    if (!stored && m_screen)
        m_screen->toasts()->show(QStringLiteral("Could not save the setting"), true);
}

} // namespace baylo
