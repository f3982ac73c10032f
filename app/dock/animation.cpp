#include "app/dock/animation.h"

#include <cmath>

namespace baylo {

Controller::Controller(std::chrono::milliseconds duration, QObject* parent)
    : QObject(parent)
    , m_duration(duration)
{
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { assign(v.toDouble()); });
}

bool Controller::isAnimating() const { return m_anim.state() != QAbstractAnimation::Stopped; }

void Controller::forward() { runTo(1.0); }
void Controller::reverse() { runTo(0.0); }

void Controller::setValue(double value)
{
    m_anim.stop();
    assign(value);
}

void Controller::repeat()
{
    m_anim.stop();
    m_anim.setKeyValues({});
    m_anim.setStartValue(0.0);
    m_anim.setKeyValueAt(0.5, 1.0);
    m_anim.setEndValue(0.0);
    m_anim.setDuration(int(2 * m_duration.count()));
    m_anim.setLoopCount(-1);
    startAnimation();
    // Carry on from the present value on its way up rather than jumping back to 0.
    m_anim.setCurrentTime(int(std::lround(m_value * double(m_duration.count()))));
}

void Controller::stop() { m_anim.stop(); }

void Controller::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    if (paused && m_anim.state() == QAbstractAnimation::Running)
        m_anim.pause();
    else if (!paused && m_anim.state() == QAbstractAnimation::Paused)
        m_anim.resume();
    emit pausedChanged();
}

void Controller::runTo(double target)
{
    m_anim.stop();
    const int ms = int(std::lround(std::abs(target - m_value) * double(m_duration.count())));
    if (ms <= 0) {
        assign(target);
        return;
    }
    m_anim.setKeyValues({});
    m_anim.setStartValue(m_value);
    m_anim.setEndValue(target);
    m_anim.setDuration(ms);
    m_anim.setLoopCount(1);
    startAnimation();
}

void Controller::startAnimation()
{
    m_anim.start();
    if (m_paused)
        m_anim.pause();
}

void Controller::assign(double value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged();
}

Curved::Curved(Controller* source, QEasingCurve::Type curve, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_curve(curve)
{
    connect(source, &Controller::valueChanged, this, &Curved::valueChanged);
}

double Curved::value() const { return m_curve.valueForProgress(m_source->value()); }

} // namespace baylo
