/*
 * Keeps a preset's tweak values as a local copy that can be changed without touching the preset,
 * and builds a new tweaks map from it on request. The constructor and fillFromDock both decode a
 * map with defaults in place of values of the wrong kind, setValue changes one setting, and
 * result() rounds and orders what is left.
 */
#include "app/presets/editpresetmodel.h"

#include "app/storage/text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace baylo {

qint64 wholeOf(double value)
{
    const double whole = roundHalfAway(value);
    // NaN fails both range tests below and would reach the cast, where its result is undefined.
    if (std::isnan(whole))
        return 0;
    // 2^63 is the first double past the range.
    if (whole >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    // Strictly less, unlike the test above: -2^63 itself fits in qint64.
    if (whole < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(whole);
}

QString pxCaption(double value) { return QString::number(wholeOf(value)) + QStringLiteral(" px"); }

QString speedCaption(double value)
{
    // What passes the test rounds to at least 0.1, so a caption of zero speed cannot appear: 0.06
    // is shown as 0.1, 0.05 as Instant.
    return value > 0.05 ? numText(roundHalfAway(value, 1)) + QStringLiteral("×") : QStringLiteral("Instant");
}

QString delayCaption(double value)
{
    return value > 0.01 ? numText(roundHalfAway(value, 2)) + QStringLiteral(" s") : QStringLiteral("No delay");
}

EditPresetModel::EditPresetModel(const Preset& preset, Tweaks snapshot, QObject* parent)
    : QObject(parent)
    , m_presetId(preset.id())
    , m_storedName(preset.name())
    , m_name(preset.name())
    , m_v(readTweaks(preset.tweaks(), WrongKind::UseDefault))
    , m_snapshot(std::move(snapshot))
{
}

void EditPresetModel::fillFromDock()
{
    const TweakValues filled = readTweaks(m_snapshot, WrongKind::UseDefault);
    if (filled == m_v)
        return;
    m_v = filled;
    emit changed();
}

void EditPresetModel::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit changed();
}

void EditPresetModel::setValue(DockSetting setting, const QVariant& value)
{
    // A setting the preset did not hold is its own once it is chosen here.
    const bool adopted = m_v.absent.erase(setting) > 0;
    // The store has to stand left of the ||. With adopted first, a newly adopted setting would
    // skip it and keep its old value.
    if (setTweakSetting(m_v, dockKey(setting), value) || adopted)
        emit changed();
}

EditResult EditPresetModel::result() const
{
    std::vector<const DockKey*> keys;
    // Settings the preset did not hold stay out of the map, unless setValue has adopted them.
    for (const DockKey& k : dockKeys())
        if (!m_v.absent.contains(k.id))
            keys.push_back(&k);
    std::sort(keys.begin(), keys.end(), [](const DockKey* a, const DockKey* b) { return a->editOrder < b->editOrder; });

    Tweaks map = Tweaks::object();
    for (const DockKey* k : keys) {
        const QVariant v = tweakSetting(m_v, *k);
        switch (v.typeId()) {
        case QMetaType::Bool:
            map[k->tweakKey] = v.toBool();
            break;
        case QMetaType::Double:
            // Zero decimals gives a JSON integer, a positive count a rounded real, a negative one
            // the value untouched: 47.6 becomes 48 at zero decimals, and 0.237 becomes 0.24 at
            // two.
            if (k->snapDecimals == 0)
                map[k->tweakKey] = wholeOf(v.toDouble());
            else if (k->snapDecimals > 0)
                map[k->tweakKey] = roundHalfAway(v.toDouble(), k->snapDecimals);
            else
                map[k->tweakKey] = v.toDouble();
            break;
        default:
            map[k->tweakKey] = v.toString().toStdString();
        }
    }
    // HomeState::editPreset looks for this flag before it copies the preference file over the
    // preset's own.
    map["_settingsUpdated"] = true;
    return {m_name.trimmed().isEmpty() ? m_storedName : m_name, std::move(map)};
}

} // namespace baylo
