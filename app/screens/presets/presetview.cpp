#include "app/screens/presets/presetview.h"

#include "app/presets/presetlisttext.h"
#include "app/screens/presets/presetlooks.h"
#include "app/screens/looks/theme.h"

namespace baylo {

namespace {

QVariantMap shadowMap(const Shadow& s)
{
    return {{QStringLiteral("colour"), QColor::fromRgba(s.colour)},
            {QStringLiteral("blur"), s.blur},
            {QStringLiteral("spread"), s.spread},
            {QStringLiteral("dy"), s.dy}};
}

} // namespace

QString PresetView::subtitle(int appCount, const QString& date) const { return presetSubtitle(appCount, date); }

QVariantMap PresetView::presetCard(bool dark) const { return lookMap(presetCardLook(dark)); }

QVariantMap PresetView::loadPill(bool dark, bool minimal) const { return lookMap(loadPillLook(dark, accent(minimal))); }

QVariantMap PresetView::glowSave(double pulse, bool dark, bool minimal) const
{
    const GlowLook g = glowSaveLook(pulse, dark, accent(minimal));
    QVariantMap map = lookMap(g.look);
    map.insert(QStringLiteral("near"), shadowMap(g.near));
    map.insert(QStringLiteral("far"), shadowMap(g.far));
    return map;
}

QVariantMap PresetView::textField(bool focused, bool dark, bool minimal) const
{
    return lookMap(textFieldLook(focused, dark, accent(minimal)));
}

QVariantMap PresetView::editFrame(bool dark) const { return lookMap(editFrameLook(dark)); }
QVariantMap PresetView::editCard(bool dark) const { return lookMap(editCardLook(dark)); }

QVariantMap PresetView::editSegment(bool selected, bool dark, bool minimal) const
{
    return lookMap(editSegmentLook(selected, dark, accent(minimal)));
}

QVariantMap PresetView::editFill(bool minimal) const { return lookMap(editFillLook(accent(minimal))); }
QVariantMap PresetView::editCancel(bool dark) const { return lookMap(editCancelLook(dark)); }
QVariantMap PresetView::editSave(bool dark, bool minimal) const { return lookMap(editSaveLook(dark, accent(minimal))); }

} // namespace baylo
