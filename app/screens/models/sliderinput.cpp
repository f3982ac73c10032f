#include "app/screens/models/sliderinput.h"
#include "app/screens/models/modalscope.h"

#include <QKeyEvent>
#include <QQuickItem>

#include <algorithm>
#include <cmath>

namespace baylo {

namespace {

// Values closer than this are the same position on any of the sliders.
bool same(double a, double b) { return std::abs(a - b) < 1e-9; }

} // namespace

SliderInput::SliderInput(QObject* parent)
    : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietTime);
    connect(&m_quiet, &QTimer::timeout, this, &SliderInput::commit);
}

void SliderInput::setSlider(QQuickItem* slider)
{
    if (m_slider == slider)
        return;
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_slider)
        m_slider->removeEventFilter(this);
    m_slider = slider;
    if (slider) {
        slider->installEventFilter(this);
        // By signature: the Slider class is private to Qt Quick Controls.
        m_connections.append(connect(slider, SIGNAL(moved()), this, SLOT(onMoved())));
        m_connections.append(connect(slider, SIGNAL(pressedChanged()), this, SLOT(onPressedChanged())));
        m_connections.append(connect(slider, SIGNAL(valueChanged()), this, SLOT(onValueChanged())));
    }
    emit sliderChanged();
}

void SliderInput::setSource(double source)
{
    if (same(m_source, source))
        return;
    m_source = source;
    emit sourceChanged();
}

double SliderInput::value() const { return m_slider ? m_slider->property("value").toDouble() : 0.0; }

bool SliderInput::pressed() const { return m_slider && m_slider->property("pressed").toBool(); }

void SliderInput::step(int steps)
{
    if (!m_slider || !m_slider->isEnabled() || !ModalScope::permits(m_slider) || steps == 0)
        return;
    const double from = m_slider->property("from").toDouble();
    const double to = m_slider->property("to").toDouble();
    double size = m_slider->property("stepSize").toDouble();
    if (size <= 0)
        size = std::abs(to - from) / 100.0;
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    const double direction = to >= from ? 1.0 : -1.0;
    moveTo(std::clamp(value() + direction * steps * size, lo, hi));
}

void SliderInput::stepToEnd(bool upper)
{
    if (!m_slider || !m_slider->isEnabled() || !ModalScope::permits(m_slider))
        return;
    moveTo(m_slider->property(upper ? "to" : "from").toDouble());
}

void SliderInput::moveTo(double target)
{
    const bool moves = !same(target, value());
    if (moves) {
        show(target);
        emit live(value());
    }
    // A step that goes nowhere (at an end of the range) still keeps an open change open.
    if (moves || m_quiet.isActive())
        m_quiet.start();
}

void SliderInput::show(double target)
{
    // A write from C++ leaves the QML binding of `value` in place.
    m_moving = true;
    m_slider->setProperty("value", target);
    m_moving = false;
}

void SliderInput::commit()
{
    m_quiet.stop();
    if (!m_slider)
        return;
    emit committed(value());
    queueCheck(true);
}

void SliderInput::onMoved()
{
    emit live(value());
    if (!pressed()) // moved by something other than the pointer: a step
        m_quiet.start();
}

void SliderInput::onPressedChanged()
{
    if (pressed())
        m_quiet.stop();
    else
        commit();
}

void SliderInput::onValueChanged()
{
    if (!m_moving && !pressed())
        queueCheck(false);
}

// The binding and `source` follow the same state in no set order: look once both have.
void SliderInput::queueCheck(bool afterCommit)
{
    m_afterCommit = m_afterCommit || afterCommit;
    if (m_checkQueued)
        return;
    m_checkQueued = true;
    QMetaObject::invokeMethod(this, &SliderInput::checkValue, Qt::QueuedConnection);
}

void SliderInput::checkValue()
{
    const bool afterCommit = m_afterCommit;
    m_checkQueued = false;
    m_afterCommit = false;
    if (!m_slider || pressed() || m_quiet.isActive() || same(value(), m_source))
        return;
    if (afterCommit) {
        // The row refused the write and the state kept its value: show that, not the refused one.
        show(m_source);
        return;
    }
    // Behind an open dialog it takes no change: it shows the state's value again.
    if (!ModalScope::permits(m_slider)) {
        show(m_source);
        return;
    }
    // Nothing here moved it and the state holds another value: the accessibility value interface
    // set it, which is a finished change.
    emit live(value());
    commit();
}

bool SliderInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_slider || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    int steps = 0;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        steps = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        steps = 1;
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (event->type() == QEvent::KeyPress)
            stepToEnd(key->key() == Qt::Key_End);
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress)
        step(steps);
    return true;
}

} // namespace baylo
