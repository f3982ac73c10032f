#include "app/dock/homestate.h"

namespace baylo {

namespace {

// Setters return early when nothing changed, so bindings and NOTIFY signals never loop.
template <typename T>
void assign(HomeState* self, T& field, const T& value, void (HomeState::*changed)())
{
    if (field == value)
        return;
    field = value;
    emit(self->*changed)();
}

} // namespace

HomeState::HomeState(QObject* parent)
    : QObject(parent)
    , m_pulse(new AnimatedValue(kPulseDuration, this))
    , m_sw(new AnimatedValue(kSwitchDuration, this))
    , m_swA(new EasedValue(m_sw, QEasingCurve::InOutCubic, this))
{
    connect(m_pulse, &AnimatedValue::valueChanged, this, &HomeState::pulseChanged);
    connect(m_pulse, &AnimatedValue::pausedChanged, this, &HomeState::pulsePausedChanged);
    connect(m_sw, &AnimatedValue::valueChanged, this, &HomeState::swChanged);
    m_pulse->repeat();
}

HomeState::~HomeState() = default;

void HomeState::setMode(Mode v) { assign(this, m_mode, v, &HomeState::modeChanged); }
void HomeState::setBusy(bool v) { assign(this, m_busy, v, &HomeState::busyChanged); }
void HomeState::setShowLogs(bool v) { assign(this, m_showLogs, v, &HomeState::showLogsChanged); }
void HomeState::setDark(bool v) { assign(this, m_dark, v, &HomeState::darkChanged); }
void HomeState::setShowHidden(bool v) { assign(this, m_showHidden, v, &HomeState::showHiddenChanged); }
void HomeState::setAutohideOn(bool v) { assign(this, m_autohideOn, v, &HomeState::autohideOnChanged); }
void HomeState::setMagnification(bool v) { assign(this, m_magnification, v, &HomeState::magnificationChanged); }
void HomeState::setShowRecents(bool v) { assign(this, m_showRecents, v, &HomeState::showRecentsChanged); }
void HomeState::setShowIndicators(bool v) { assign(this, m_showIndicators, v, &HomeState::showIndicatorsChanged); }
void HomeState::setMinimizeToApp(bool v) { assign(this, m_minimizeToApp, v, &HomeState::minimizeToAppChanged); }
void HomeState::setScrollToOpen(bool v) { assign(this, m_scrollToOpen, v, &HomeState::scrollToOpenChanged); }
void HomeState::setSpringLoad(bool v) { assign(this, m_springLoad, v, &HomeState::springLoadChanged); }
void HomeState::setGroupWindows(bool v) { assign(this, m_groupWindows, v, &HomeState::groupWindowsChanged); }
void HomeState::setAhSpeed(double v) { assign(this, m_ahSpeed, v, &HomeState::ahSpeedChanged); }
void HomeState::setAhDelay(double v) { assign(this, m_ahDelay, v, &HomeState::ahDelayChanged); }
void HomeState::setSize(double v) { assign(this, m_size, v, &HomeState::sizeChanged); }
void HomeState::setMagSize(double v) { assign(this, m_magSize, v, &HomeState::magSizeChanged); }
void HomeState::setEffect(const QString& v) { assign(this, m_effect, v, &HomeState::effectChanged); }
void HomeState::setPosition(const QString& v) { assign(this, m_pos, v, &HomeState::posChanged); }
void HomeState::setLastRestore(const QDateTime& v) { assign(this, m_lastRestore, v, &HomeState::lastRestoreChanged); }
void HomeState::setStabilizing(bool v) { assign(this, m_stabilizing, v, &HomeState::stabilizingChanged); }

QString modeText(Mode mode)
{
    return mode == Mode::minimal ? QStringLiteral("minimal") : QStringLiteral("normal");
}

} // namespace baylo
