#pragma once

#include "app/screens/looks/lookvalues.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace baylo {

// The palette and typefaces as the screens see them: the roles of the scheme chosen by `dark`, the
// accent of the mode chosen by `minimal`, and each piece's looks in its states. The home screen binds
// `dark` and `minimal` to its state; everything here follows from the palette data and looks.h.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(bool minimal READ minimal WRITE setMinimal NOTIFY changed)

    Q_PROPERTY(QColor layer0 READ layer0 NOTIFY changed)
    Q_PROPERTY(QColor layer1 READ layer1 NOTIFY changed)
    Q_PROPERTY(QColor layer2 READ layer2 NOTIFY changed)
    Q_PROPERTY(QColor sep READ sep NOTIFY changed)
    Q_PROPERTY(QColor label READ label NOTIFY changed)
    Q_PROPERTY(QColor sub READ sub NOTIFY changed)
    Q_PROPERTY(QColor ter READ ter NOTIFY changed)
    Q_PROPERTY(QColor ac READ ac NOTIFY changed)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor redTint READ redTint CONSTANT)
    Q_PROPERTY(QColor sectionLabel READ sectionLabel NOTIFY changed)
    Q_PROPERTY(QColor headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY changed)

    // Looks; a piece with states has one per state.
    Q_PROPERTY(baylo::LookValue card READ card NOTIFY changed)
    Q_PROPERTY(baylo::LookValue headerButton READ headerButton NOTIFY changed)
    Q_PROPERTY(baylo::LookValue pillOn READ pillOn NOTIFY changed)
    Q_PROPERTY(baylo::LookValue pillOff READ pillOff NOTIFY changed)
    Q_PROPERTY(baylo::LookValue resetButton READ resetButton NOTIFY changed)
    Q_PROPERTY(baylo::LookValue toastInfo READ toastInfo NOTIFY changed)
    Q_PROPERTY(baylo::LookValue toastErr READ toastErr NOTIFY changed)
    Q_PROPERTY(baylo::LookValue positionSelected READ positionSelected NOTIFY changed)
    Q_PROPERTY(baylo::LookValue positionOther READ positionOther NOTIFY changed)
    Q_PROPERTY(baylo::LookValue effectSelected READ effectSelected NOTIFY changed)
    Q_PROPERTY(baylo::LookValue effectOther READ effectOther NOTIFY changed)
    Q_PROPERTY(baylo::LookValue dialog READ dialog NOTIFY changed)
    Q_PROPERTY(baylo::LookValue logButton READ logButton NOTIFY changed)

    Q_PROPERTY(QString sans READ sans CONSTANT)
    Q_PROPERTY(QString mono READ mono CONSTANT)

    // Durations of the animated changes, in milliseconds.
    Q_PROPERTY(int slow READ slow CONSTANT) // window, cards, toast, reset button, mode card frame
    Q_PROPERTY(int fast READ fast CONSTANT) // header buttons, selector segments
    Q_PROPERTY(int tabFade READ tabFade CONSTANT)
    Q_PROPERTY(double dimOpacity READ dimOpacity CONSTANT)

public:
    explicit Theme(QObject* parent = nullptr);

    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);
    [[nodiscard]] bool minimal() const { return m_minimal; }
    void setMinimal(bool minimal);

    [[nodiscard]] QColor layer0() const;
    [[nodiscard]] QColor layer1() const;
    [[nodiscard]] QColor layer2() const;
    [[nodiscard]] QColor sep() const;
    [[nodiscard]] QColor label() const;
    [[nodiscard]] QColor sub() const;
    [[nodiscard]] QColor ter() const;
    [[nodiscard]] QColor ac() const;
    [[nodiscard]] QColor red() const;
    [[nodiscard]] QColor redTint() const;
    [[nodiscard]] QColor sectionLabel() const;
    [[nodiscard]] QColor headerTitle() const;
    [[nodiscard]] QColor focusRing() const;

    [[nodiscard]] LookValue card() const;
    [[nodiscard]] LookValue headerButton() const;
    [[nodiscard]] LookValue pillOn() const;
    [[nodiscard]] LookValue pillOff() const;
    [[nodiscard]] LookValue resetButton() const;
    [[nodiscard]] LookValue toastInfo() const;
    [[nodiscard]] LookValue toastErr() const;
    [[nodiscard]] LookValue positionSelected() const;
    [[nodiscard]] LookValue positionOther() const;
    [[nodiscard]] LookValue effectSelected() const;
    [[nodiscard]] LookValue effectOther() const;
    [[nodiscard]] LookValue dialog() const;
    [[nodiscard]] LookValue logButton() const;

    [[nodiscard]] QString sans() const;
    [[nodiscard]] QString mono() const;
    [[nodiscard]] static int slow() { return 300; }
    [[nodiscard]] static int fast() { return 200; }
    [[nodiscard]] static int tabFade() { return 220; }
    [[nodiscard]] static double dimOpacity() { return 0.35; }

    // Functions of values that move on their own (the switch and the pulse) or differ per item;
    // their arguments name everything they depend on, so bindings follow them.
    Q_INVOKABLE baylo::ModeCardLookValue modeCard(double t, double pulse, bool dark) const;
    Q_INVOKABLE baylo::LookValue modeTab(bool selected, bool dark, bool minimal) const;
    // The confirm button of a question, by its role (DialogHost::confirmDestructive).
    Q_INVOKABLE QColor confirmButton(bool destructive, bool minimal) const;
    Q_INVOKABLE QColor logColour(const QString& line, bool minimal, bool dark) const;
    Q_INVOKABLE QColor fade(const QColor& colour, double opacity) const;

signals:
    void changed();

private:
    [[nodiscard]] Argb accentArgb() const { return accent(m_minimal); }

    bool m_dark = true;
    bool m_minimal = false;
};

} // namespace baylo
