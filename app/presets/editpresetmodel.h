#pragma once

#include "app/dock/tweaks.h"
#include "app/presets/preset.h"

#include <QObject>
#include <QString>

namespace baylo {

// What the edit dialog hands back on Save: the name as typed (or the stored one) and the new tweaks map.
struct EditResult {
    QString name;
    Tweaks tweaks;
};

// Nearest whole number, halves away from zero, kept inside the range of qint64.
[[nodiscard]] qint64 wholeOf(double value);
// "48 px" for the size captions.
[[nodiscard]] QString pxCaption(double value);
// "1.0×", or "Instant" at 0.05 and below.
[[nodiscard]] QString speedCaption(double value);
// "0.2 s", or "No delay" at 0.01 and below.
[[nodiscard]] QString delayCaption(double value);

// The edit dialog's local copy of one preset. The dialog's rows read and write the values through the
// settings table; nothing outside changes until the caller takes result() after Save.
class EditPresetModel : public QObject {
    Q_OBJECT
    // Whose items the dialog lists.
    Q_PROPERTY(QString presetId READ presetId CONSTANT)
    Q_PROPERTY(QString storedName READ storedName CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)

public:
    // `snapshot` is the Dock's tweaks map when the dialog opened; "Fill from current Dock" copies it.
    EditPresetModel(const Preset& preset, Tweaks snapshot, QObject* parent = nullptr);

    [[nodiscard]] QString presetId() const { return m_presetId; }
    [[nodiscard]] QString storedName() const { return m_storedName; }
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString& name);

    [[nodiscard]] const TweakValues& values() const { return m_v; }
    // A setting's local value (the mode as its text).
    [[nodiscard]] QVariant value(DockSetting setting) const { return tweakSetting(m_v, dockKey(setting)); }
    void setValue(DockSetting setting, const QVariant& value);

    // Every local value but the name, from the snapshot taken when the dialog opened.
    Q_INVOKABLE void fillFromDock();
    // The dialog's buttons: the caller awaits one of the two signals.
    Q_INVOKABLE void save() { emit saved(); }
    Q_INVOKABLE void cancel() { emit cancelled(); }

    // The Save result: the typed name unless it is blank, and the map in the dialog's order with the sizes as
    // integers, the delay to two decimals and "_settingsUpdated" true.
    [[nodiscard]] EditResult result() const;

signals:
    void changed();
    void saved();
    void cancelled();

private:
    QString m_presetId;
    QString m_storedName;
    QString m_name;
    TweakValues m_v;
    Tweaks m_snapshot;
};

} // namespace baylo
