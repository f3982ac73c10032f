/*
 * Holds two switches, dark and minimal, and derives colours and looks from them for QML. The
 * colour and look getters keep no cache: a call works its value out again through the free
 * functions of the palette and looks, then converts it to QColor or LookValue. modeCard, modeTab,
 * confirmButton and logColour take their state as arguments instead and do not read the two
 * switches.
 */
#include "app/screens/looks/theme.h"

#include "app/screens/looks/typefaces.h"

namespace baylo {

namespace {

QColor colour(Argb c) { return QColor::fromRgba(c); }

} // namespace

Theme::Theme(QObject* parent)
    : QObject(parent)
{
}

void Theme::setDark(bool dark)
{
    // Setting the same value sends no signal. Otherwise the field is stored before the signal, so
    // whatever reads the getters in response already sees the new scheme.
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit changed();
}

void Theme::setMinimal(bool minimal)
{
    if (m_minimal == minimal)
        return;
    m_minimal = minimal;
    emit changed();
}

QColor Theme::layer0() const { return colour(scheme(m_dark).layer0); }
QColor Theme::layer1() const { return colour(scheme(m_dark).layer1); }
QColor Theme::layer2() const { return colour(scheme(m_dark).layer2); }
QColor Theme::sep() const { return colour(scheme(m_dark).sep); }
QColor Theme::label() const { return colour(scheme(m_dark).label); }
QColor Theme::sub() const { return colour(scheme(m_dark).sub); }
QColor Theme::ter() const { return colour(scheme(m_dark).ter); }
QColor Theme::ac() const { return colour(accentArgb()); }
// The qualification is needed: inside the class, plain focusRing finds this member, which takes no
// arguments.
QColor Theme::focusRing() const { return colour(baylo::focusRing(m_dark, m_minimal)); }
QColor Theme::red() const { return colour(kRedAccent); }
QColor Theme::redTint() const { return colour(kRedTint); }
QColor Theme::sectionLabel() const { return colour(sectionLabelColour(m_dark)); }
QColor Theme::headerTitle() const { return colour(headerTitleColour(m_dark)); }

LookValue Theme::card() const { return LookValue(cardLook(m_dark)); }
LookValue Theme::headerButton() const { return LookValue(headerButtonLook(m_dark)); }
LookValue Theme::pillOn() const { return LookValue(logsPillLook(true, m_dark, accentArgb())); }
// The accent has no effect on the off state, nor on positionOther and effectOther below.
LookValue Theme::pillOff() const { return LookValue(logsPillLook(false, m_dark, accentArgb())); }
LookValue Theme::resetButton() const { return LookValue(resetButtonLook(m_dark)); }
LookValue Theme::toastInfo() const { return LookValue(toastLook(false, m_dark, accentArgb())); }
LookValue Theme::toastErr() const { return LookValue(toastLook(true, m_dark, accentArgb())); }
LookValue Theme::positionSelected() const { return LookValue(positionSegmentLook(true, m_dark, accentArgb())); }
LookValue Theme::positionOther() const { return LookValue(positionSegmentLook(false, m_dark, accentArgb())); }
LookValue Theme::effectSelected() const { return LookValue(effectSegmentLook(true, m_dark, accentArgb())); }
LookValue Theme::effectOther() const { return LookValue(effectSegmentLook(false, m_dark, accentArgb())); }
LookValue Theme::dialog() const { return LookValue(dialogLook(m_dark)); }
LookValue Theme::logButton() const { return LookValue(logButtonLook(m_dark)); }

QString Theme::sans() const { return sansFamily(); }
QString Theme::mono() const { return monoFamily(); }

// The scheme comes in as an argument, so a QML binding that passes a property here is evaluated
// again when that property changes; a switch read inside the call would not be tracked.
ModeCardLookValue Theme::modeCard(double t, double pulse, bool dark) const
{
    return ModeCardLookValue(modeCardLook(t, pulse, dark));
}

LookValue Theme::modeTab(bool selected, bool dark, bool minimal) const
{
    return LookValue(modeTabLook(selected, dark, accent(minimal)));
}

QColor Theme::confirmButton(bool destructive, bool minimal) const
{
    return colour(confirmColour(destructive ? ConfirmRole::Destructive : ConfirmRole::Accent, minimal));
}

QColor Theme::logColour(const QString& line, bool minimal, bool dark) const
{
    return colour(logLineColour(line, minimal, dark));
}

// Multiplies the alpha the colour already has, so an alpha of 0.5 faded by 0.5 gives 0.25. Unlike
// withOpacity, it does not clamp the factor, so pass 0 to 1.
QColor Theme::fade(const QColor& c, double opacity) const
{
    QColor out = c;
    out.setAlphaF(float(c.alphaF() * opacity));
    return out;
}

} // namespace baylo
