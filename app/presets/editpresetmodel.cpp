#include "app/presets/editpresetmodel.h"

#include "app/runner/text.h"

#include <cmath>
#include <limits>

namespace baylo {

qint64 wholeOf(double value)
{
    const double whole = roundHalfAway(value);
    if (std::isnan(whole))
        return 0;
    // 2^63 is the first double past the range.
    if (whole >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (whole < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(whole);
}

QString pxCaption(double value)
{
    return QString::number(wholeOf(value)) + QStringLiteral(" px");
}

QString speedCaption(double value)
{
    return value > 0.05 ? numText(roundHalfAway(value, 1)) + QStringLiteral("×") : QStringLiteral("Instant");
}

QString delayCaption(double value)
{
    return value > 0.01 ? numText(roundHalfAway(value, 2)) + QStringLiteral(" s") : QStringLiteral("No delay");
}

EditPresetModel::EditPresetModel(const Preset& preset, Tweaks snapshot, QObject* parent)
    : QObject(parent), m_storedName(preset.name()), m_name(preset.name()),
      m_v(readTweaks(preset.tweaks(), WrongKind::UseDefault)), m_snapshot(std::move(snapshot))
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

EditResult EditPresetModel::result() const
{
    Tweaks map = Tweaks::object();
    map["mode"] = m_v.mode.toStdString();
    map["pos"] = m_v.pos.toStdString();
    map["effect"] = m_v.effect.toStdString();
    map["showHidden"] = m_v.showHidden;
    map["autohideOn"] = m_v.autohideOn;
    map["ahSpeed"] = m_v.ahSpeed;
    map["ahDelay"] = roundHalfAway(m_v.ahDelay, 2);
    map["showRecents"] = m_v.showRecents;
    map["showIndicators"] = m_v.showIndicators;
    map["minimizeToApp"] = m_v.minimizeToApp;
    map["magnification"] = m_v.magnification;
    map["size"] = wholeOf(m_v.size);
    map["magSize"] = wholeOf(m_v.magSize);
    map["scrollToOpen"] = m_v.scrollToOpen;
    map["springLoad"] = m_v.springLoad;
    map["groupWindows"] = m_v.groupWindows;
    map["_settingsUpdated"] = true;
    return {m_name.trimmed().isEmpty() ? m_storedName : m_name, std::move(map)};
}

} // namespace baylo
