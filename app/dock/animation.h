#pragma once

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVariantAnimation>

#include <chrono>

namespace baylo {

// A value from 0 to 1 that runs towards either end over a fixed duration, can be set at once, or can
// swing back and forth without end. A run from part-way takes the matching part of the duration.
class AnimatedValue : public QObject {
    Q_OBJECT
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
public:
    explicit AnimatedValue(std::chrono::milliseconds duration, QObject* parent = nullptr);

    [[nodiscard]] double value() const { return m_value; }
    [[nodiscard]] std::chrono::milliseconds duration() const { return m_duration; }
    [[nodiscard]] bool isAnimating() const;

    void forward();
    void reverse();
    // Stops any run and jumps to `value`.
    void setValue(double value);
    // 0 → 1 → 0 …, one duration each way, until stopped. It moves in kSwingSteps steps each way: every
    // step is a frame to draw (a whole window's on a software-rendered OpenGL), and over the pulse's 3 s a
    // step shifts the ring's outline by under 1 % opacity, too little to see as a jump.
    void repeat();
    static constexpr int kSwingSteps = 16;
    void stop();

    // A paused controller keeps its value and costs no timer ticks until resumed.
    [[nodiscard]] bool paused() const { return m_paused; }
    void setPaused(bool paused);
    // A timer or an animation is running for it now.
    [[nodiscard]] bool ticking() const;

signals:
    void valueChanged();
    void pausedChanged();

private:
    void runTo(double target);
    void startAnimation();
    void assign(double value);
    void endSwing();
    void swingStep();
    [[nodiscard]] qint64 swingPhaseMs() const;

    QVariantAnimation m_anim;
    // The swing: its own coarse timer rather than an animation, which would tick every frame.
    QTimer m_swingTimer{this};
    QElapsedTimer m_swingClock; // since the swing last resumed
    qint64 m_swingFromMs = 0;   // where in its cycle it was then
    bool m_swinging = false;
    std::chrono::milliseconds m_duration;
    double m_value = 0.0;
    bool m_paused = false;
};

// A controller's value passed through an easing curve.
class EasedValue : public QObject {
    Q_OBJECT
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
public:
    EasedValue(AnimatedValue* source, QEasingCurve::Type curve, QObject* parent = nullptr);

    [[nodiscard]] double value() const;

signals:
    void valueChanged();

private:
    AnimatedValue* m_source;
    QEasingCurve m_curve;
};

} // namespace baylo
