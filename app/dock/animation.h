#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QVariantAnimation>

#include <chrono>

namespace baylo {

// A value from 0 to 1 that runs towards either end over a fixed duration, can be set at once, or can
// swing back and forth without end. A run from part-way takes the matching part of the duration.
class Controller : public QObject {
    Q_OBJECT
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
public:
    explicit Controller(std::chrono::milliseconds duration, QObject* parent = nullptr);

    [[nodiscard]] double value() const { return m_value; }
    [[nodiscard]] std::chrono::milliseconds duration() const { return m_duration; }
    [[nodiscard]] bool isAnimating() const;

    void forward();
    void reverse();
    // Stops any run and jumps to `value`.
    void setValue(double value);
    // 0 → 1 → 0 …, one duration each way, until stopped.
    void repeat();
    void stop();

    // A paused controller keeps its value and costs no timer ticks until resumed.
    [[nodiscard]] bool paused() const { return m_paused; }
    void setPaused(bool paused);

signals:
    void valueChanged();
    void pausedChanged();

private:
    void runTo(double target);
    void startAnimation();
    void assign(double value);

    QVariantAnimation m_anim;
    std::chrono::milliseconds m_duration;
    double m_value = 0.0;
    bool m_paused = false;
};

// A controller's value passed through an easing curve.
class Curved : public QObject {
    Q_OBJECT
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
public:
    Curved(Controller* source, QEasingCurve::Type curve, QObject* parent = nullptr);

    [[nodiscard]] double value() const;

signals:
    void valueChanged();

private:
    Controller* m_source;
    QEasingCurve m_curve;
};

} // namespace baylo
