/*
 * Mirrors the system's login item in m_value for a switch row. Both the constructor and commit()
 * go through refresh(), so the value shown comes from the system and not from the request. The
 * screen is optional: it supplies the dock mode for the icon's tint and the toasts for a failed
 * change.
 */
#include "app/screens/models/loginswitch.h"
#include "app/screens/models/homescreen.h"

#include "app/screens/models/settingsrows.h"
#include "engine/services.h"

namespace baylo {

LoginSwitch::LoginSwitch(QObject* parent)
    : QObject(parent)
{
    refresh();
}

HomeScreen* LoginSwitch::screen() const { return m_screen; }

void LoginSwitch::setScreen(HomeScreen* screen)
{
    if (m_screen == screen)
        return;
    // Cuts every connection from the old dock to this object, so its mode changes no longer signal
    // a new icon colour.
    if (m_screen)
        disconnect(m_screen->dock(), nullptr, this, nullptr);
    m_screen = screen;
    if (m_screen)
        connect(m_screen->dock(), &DockController::modeChanged, this, &LoginSwitch::iconColourChanged);
    emit screenChanged();
    emit iconColourChanged();
}

bool LoginSwitch::available() const { return engine::Services::instance().loginItem() != nullptr; }

QColor LoginSwitch::iconColour() const
{
    return QColor::fromRgba(tintColour(Tint::Green, m_screen && m_screen->dock()->minimal()));
}

void LoginSwitch::refresh()
{
    const auto item = engine::Services::instance().loginItem();
    // With no login item the switch reads as off.
    setValue(item && item->isEnabled());
}

void LoginSwitch::commit(int index, bool on)
{
    Q_UNUSED(index);
    const auto item = engine::Services::instance().loginItem();
    const bool done = item && item->setEnabled(on);
    // The switch shows what the system holds, whatever was asked.
    refresh();
    // Emitted even when refresh() found no change, so that a switch already flipped by the click
    // reads the value again and falls back after a failure.
    emit valueChanged();
    if (!done && m_screen) {
        m_screen->toasts()->show(on ? QStringLiteral("Could not turn on Start at login")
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
