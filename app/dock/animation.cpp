/*
 * Moves one number between 0 and 1 with two engines: a QVariantAnimation for one-way runs, and a
 * coarse timer with an elapsed clock for the endless swing. Starting either first calls stop(), so
 * they never run together. Both deliver through assign(), and EasedValue relays its signal and
 * applies the curve only when read. While paused, isAnimating() stays true for a run or swing but
 * ticking() is false.
 */
#include "app/dock/animation.h"

#include <algorithm>
#include <cmath>

namespace baylo {

AnimatedValue::AnimatedValue(std::chrono::milliseconds duration, QObject* parent)
    : QObject(parent)
    , m_duration(duration)
{
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { assign(v.toDouble()); });
    m_swingTimer.setTimerType(Qt::CoarseTimer);
    // For 3000 ms this is 3000 / 16 = 187 ms a step. The floor of 1 keeps a duration under 16 ms
    // from giving a zero interval, which would fire on every pass of the event loop.
    m_swingTimer.setInterval(std::max<int>(1, int(m_duration.count() / kSwingSteps)));
    connect(&m_swingTimer, &QTimer::timeout, this, &AnimatedValue::swingStep);
}

bool AnimatedValue::isAnimating() const { return m_swinging || m_anim.state() != QAbstractAnimation::Stopped; }

bool AnimatedValue::ticking() const { return m_swingTimer.isActive() || m_anim.state() == QAbstractAnimation::Running; }

void AnimatedValue::forward() { runTo(1.0); }
void AnimatedValue::reverse() { runTo(0.0); }

void AnimatedValue::setValue(double value)
{
    stop();
    assign(value);
}

void AnimatedValue::repeat()
{
    stop();
    m_swinging = true;
    // Carry on from the present value on its way up rather than jumping back to 0.
    m_swingFromMs = std::lround(m_value * double(m_duration.count()));
    m_swingClock.start();
    // While paused the swing is only armed; setPaused(false) restarts the clock and starts the
    // timer.
    if (!m_paused)
        m_swingTimer.start();
}

void AnimatedValue::stop()
{
    m_anim.stop();
    endSwing();
}

void AnimatedValue::endSwing()
{
    m_swinging = false;
    m_swingTimer.stop();
}

qint64 AnimatedValue::swingPhaseMs() const
{
    const qint64 cycle = 2 * m_duration.count();
    return cycle > 0 ? (m_swingFromMs + m_swingClock.elapsed()) % cycle : 0;
}

void AnimatedValue::swingStep()
{
    const double d = double(m_duration.count());
    const double t = double(swingPhaseMs()) / d; // 0 … 2
    const double v = t <= 1.0 ? t : 2.0 - t;
    // Snapping to sixteenths keeps late ticks on the same levels: 0.30 becomes round(4.8) / 16 =
    // 0.3125.
    assign(std::round(v * kSwingSteps) / kSwingSteps);
}

void AnimatedValue::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    if (paused && m_anim.state() == QAbstractAnimation::Running)
        m_anim.pause();
    else if (!paused && m_anim.state() == QAbstractAnimation::Paused)
        m_anim.resume();
    if (m_swinging && paused) {
        // Saved now because the clock runs on through the pause; resuming restarts it from zero on
        // top of this phase.
        m_swingFromMs = swingPhaseMs();
        m_swingTimer.stop();
    } else if (m_swinging) {
        m_swingClock.start();
        m_swingTimer.start();
    }
    emit pausedChanged();
}

void AnimatedValue::runTo(double target)
{
    stop();
    // From 0.25 to 1 with a duration of 200 ms the run takes 150 ms.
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

void AnimatedValue::startAnimation()
{
    m_anim.start();
    // The animation has to be started first, since Qt does not pause a stopped one.
    if (m_paused)
        m_anim.pause();
}

void AnimatedValue::assign(double value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged();
}

EasedValue::EasedValue(AnimatedValue* source, QEasingCurve::Type curve, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_curve(curve)
{
    connect(source, &AnimatedValue::valueChanged, this, &EasedValue::valueChanged);
}

double EasedValue::value() const { return m_curve.valueForProgress(m_source->value()); }

} // namespace baylo
