#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace baylo {

// One slider's input, whichever way it comes: a drag or a click is written when it is let go; arrow
// keys and the increase/decrease actions step it, and are written once they stop; a value set through
// the accessibility value interface is written at once, as a release is. Every way reaches `live`
// while the value moves and `committed` once per change. The slider's own key handling is replaced:
// it would count every key press as a press and release, and so write on every step.
class SliderInput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The Slider it serves.
    Q_PROPERTY(QQuickItem* slider READ slider WRITE setSlider NOTIFY sliderChanged)
    // What the state holds for it (the source of the slider's `value` binding).
    Q_PROPERTY(double source READ source WRITE setSource NOTIFY sourceChanged)

public:
    // How long the keys must rest before their steps are written, in milliseconds.
    static constexpr int kQuietTime = 600;

    explicit SliderInput(QObject* parent = nullptr);

    [[nodiscard]] QQuickItem* slider() const { return m_slider; }
    void setSlider(QQuickItem* slider);
    [[nodiscard]] double source() const { return m_source; }
    void setSource(double source);

    // `steps` steps up (down when negative), clamped to the slider's range; written once they stop.
    Q_INVOKABLE void step(int steps);
    // To the lower or upper end of the range, as a step.
    Q_INVOKABLE void stepToEnd(bool upper);

signals:
    void sliderChanged();
    void sourceChanged();
    void live(double value);
    void committed(double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onMoved();
    void onPressedChanged();
    void onValueChanged();

private:
    [[nodiscard]] double value() const;
    [[nodiscard]] bool pressed() const;
    void moveTo(double value);
    void show(double value);
    void commit();
    void queueCheck(bool afterCommit);
    void checkValue();

    QPointer<QQuickItem> m_slider;
    QList<QMetaObject::Connection> m_connections;
    double m_source = 0;
    QTimer m_quiet;
    bool m_moving = false; // the value is being set from here
    bool m_checkQueued = false;
    bool m_afterCommit = false;
};

} // namespace baylo
