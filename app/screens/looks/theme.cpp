#include "app/screens/looks/theme.h"

#include "app/screens/looks/typefaces.h"

namespace baylo {

namespace {

QColor colour(Argb c) { return QColor::fromRgba(c); }

QVariantMap pair(const char* first, const Look& a, const char* second, const Look& b)
{
    return {{QLatin1String(first), lookMap(a)}, {QLatin1String(second), lookMap(b)}};
}

} // namespace

QVariantMap lookMap(const Look& look)
{
    return {
        {QStringLiteral("fill"), colour(look.fill)},
        {QStringLiteral("border"), colour(look.border)},
        {QStringLiteral("borderWidth"), look.borderWidth},
        {QStringLiteral("content"), colour(look.content)},
        {QStringLiteral("caption"), colour(look.caption)},
        {QStringLiteral("strong"), look.strong},
    };
}

Theme::Theme(QObject* parent) : QObject(parent) {}

void Theme::setDark(bool dark)
{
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
QColor Theme::red() const { return colour(kRedAccent); }
QColor Theme::redTint() const { return colour(kRedTint); }
QColor Theme::sectionLabel() const { return colour(sectionLabelColour(m_dark)); }
QColor Theme::headerTitle() const { return colour(headerTitleColour(m_dark)); }

QVariantMap Theme::card() const { return lookMap(cardLook(m_dark)); }
QVariantMap Theme::headerButton() const { return lookMap(headerButtonLook(m_dark)); }

QVariantMap Theme::pill() const
{
    return pair("on", logsPillLook(true, m_dark, accentArgb()), "off", logsPillLook(false, m_dark, accentArgb()));
}

QVariantMap Theme::resetButton() const { return lookMap(resetButtonLook(m_dark)); }

QVariantMap Theme::toast() const
{
    return pair("info", toastLook(false, m_dark, accentArgb()), "err", toastLook(true, m_dark, accentArgb()));
}

QVariantMap Theme::positionSegment() const
{
    return pair("selected", positionSegmentLook(true, m_dark, accentArgb()), "other",
                positionSegmentLook(false, m_dark, accentArgb()));
}

QVariantMap Theme::effectSegment() const
{
    return pair("selected", effectSegmentLook(true, m_dark, accentArgb()), "other",
                effectSegmentLook(false, m_dark, accentArgb()));
}

QVariantMap Theme::dialog() const { return lookMap(dialogLook(m_dark)); }
QVariantMap Theme::logButton() const { return lookMap(logButtonLook(m_dark)); }

QString Theme::sans() const { return typefaces().sans; }
QString Theme::mono() const { return typefaces().mono; }

QVariantMap Theme::modeCard(double t, double pulse, bool dark) const
{
    const ModeCardLook l = modeCardLook(t, pulse, dark);
    return {
        {QStringLiteral("gradientFrom"), colour(l.gradientFrom)},
        {QStringLiteral("gradientTo"), colour(l.gradientTo)},
        {QStringLiteral("border"), colour(l.border)},
        {QStringLiteral("borderWidth"), l.borderWidth},
        {QStringLiteral("accent"), colour(l.accent)},
        {QStringLiteral("subtitle"), colour(l.subtitle)},
        {QStringLiteral("ringFill"), colour(l.ringFill)},
        {QStringLiteral("ringStroke"), colour(l.ringStroke)},
        {QStringLiteral("stripFill"), colour(l.stripFill)},
        {QStringLiteral("stripBorder"), colour(l.stripBorder)},
    };
}

QVariantMap Theme::modeTab(bool selected, bool dark, bool minimal) const
{
    return lookMap(modeTabLook(selected, dark, accent(minimal)));
}

QColor Theme::logColour(const QString& line, bool minimal, bool dark) const
{
    return colour(logLineColour(line, minimal, dark));
}

QColor Theme::fade(const QColor& c, double opacity) const
{
    QColor out = c;
    out.setAlphaF(float(c.alphaF() * opacity));
    return out;
}

} // namespace baylo
