#include "app/screens/models/loginswitch.h"

#include "app/screens/models/settingsrows.h"
#include "engine/services.h"

namespace baylo {

LoginSwitch::LoginSwitch(QObject* parent)
    : QObject(parent)
{
    refresh();
}

void LoginSwitch::setHome(HomeState* home)
{
    if (m_home == home)
        return;
    if (m_home)
        disconnect(m_home, nullptr, this, nullptr);
    m_home = home;
    if (m_home)
        connect(m_home, &HomeState::modeChanged, this, &LoginSwitch::iconColourChanged);
    emit homeChanged();
    emit iconColourChanged();
}

bool LoginSwitch::available() const { return engine::Services::instance().loginItem() != nullptr; }

QColor LoginSwitch::iconColour() const
{
    return QColor::fromRgba(tintColour(Tint::Green, m_home && m_home->minimal()));
}

void LoginSwitch::refresh()
{
    const auto item = engine::Services::instance().loginItem();
    setValue(item && item->isEnabled());
}

void LoginSwitch::commit(int index, bool on)
{
    Q_UNUSED(index);
    const auto item = engine::Services::instance().loginItem();
    const bool done = item && item->setEnabled(on);
    // The switch shows what the system holds, whatever was asked.
    refresh();
    emit valueChanged();
    if (!done && m_home) {
        m_home->showToast(on ? QStringLiteral("Could not turn on Start at login")
                             : QStringLiteral("Could not turn off Start at login"),
                          true);
    }
}

void LoginSwitch::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged();
}

} // namespace baylo
