#include "app/screens/models/undohistoryswitch.h"

#include "app/dock/history.h"
#include "app/screens/models/settingsrows.h"

#include <QKeySequence>

namespace baylo {

UndoHistorySwitch::UndoHistorySwitch(QObject* parent)
    : QObject(parent)
    , m_value(undoHistoryEnabled())
{
}

void UndoHistorySwitch::setHome(HomeState* home)
{
    if (m_home == home)
        return;
    if (m_home)
        disconnect(m_home, nullptr, this, nullptr);
    m_home = home;
    if (m_home)
        connect(m_home, &HomeState::modeChanged, this, &UndoHistorySwitch::iconColourChanged);
    emit homeChanged();
    emit iconColourChanged();
}

QString UndoHistorySwitch::sublabel()
{
    return QStringLiteral("Saves the Dock before each change so that %1 can take it back.")
        .arg(QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText));
}

QColor UndoHistorySwitch::iconColour() const
{
    return QColor::fromRgba(tintColour(Tint::Blue, m_home && m_home->minimal()));
}

void UndoHistorySwitch::commit(int index, bool on)
{
    Q_UNUSED(index);
    const bool stored = setUndoHistoryEnabled(on);
    // The switch shows what the store holds, whatever was asked.
    m_value = undoHistoryEnabled();
    emit valueChanged();
    if (!stored && m_home)
        m_home->showToast(QStringLiteral("Could not save the setting"), true);
}

} // namespace baylo
