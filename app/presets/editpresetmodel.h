#pragma once

#include "app/presets/preset.h"
#include "app/presets/tweaks.h"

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

// The edit dialog's local copy of one preset. The dialog binds to these values and writes them back from its
// controls; nothing outside changes until the caller takes result() after Save.
class EditPresetModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString storedName READ storedName CONSTANT)
    Q_PROPERTY(QString localName READ localName WRITE setLocalName NOTIFY changed)
    Q_PROPERTY(QString localMode READ localMode WRITE setLocalMode NOTIFY changed)
    Q_PROPERTY(QString localPos READ localPos WRITE setLocalPos NOTIFY changed)
    Q_PROPERTY(QString localEff READ localEff WRITE setLocalEff NOTIFY changed)
    Q_PROPERTY(bool localHidden READ localHidden WRITE setLocalHidden NOTIFY changed)
    Q_PROPERTY(bool localAH READ localAH WRITE setLocalAH NOTIFY changed)
    Q_PROPERTY(bool localRec READ localRec WRITE setLocalRec NOTIFY changed)
    Q_PROPERTY(bool localInd READ localInd WRITE setLocalInd NOTIFY changed)
    Q_PROPERTY(bool localMapp READ localMapp WRITE setLocalMapp NOTIFY changed)
    Q_PROPERTY(bool localMag READ localMag WRITE setLocalMag NOTIFY changed)
    Q_PROPERTY(bool localS2O READ localS2O WRITE setLocalS2O NOTIFY changed)
    Q_PROPERTY(bool localSpld READ localSpld WRITE setLocalSpld NOTIFY changed)
    Q_PROPERTY(bool localGrpW READ localGrpW WRITE setLocalGrpW NOTIFY changed)
    Q_PROPERTY(double localSize READ localSize WRITE setLocalSize NOTIFY changed)
    Q_PROPERTY(double localMagSz READ localMagSz WRITE setLocalMagSz NOTIFY changed)
    Q_PROPERTY(double localAHSpd READ localAHSpd WRITE setLocalAHSpd NOTIFY changed)
    Q_PROPERTY(double localAHDelay READ localAHDelay WRITE setLocalAHDelay NOTIFY changed)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(QString magSizeText READ magSizeText NOTIFY changed)
    Q_PROPERTY(QString ahSpeedText READ ahSpeedText NOTIFY changed)
    Q_PROPERTY(QString ahDelayText READ ahDelayText NOTIFY changed)
    Q_PROPERTY(bool magSizeEnabled READ localMag NOTIFY changed)
    Q_PROPERTY(bool autoHideRowsEnabled READ localAH NOTIFY changed)

public:
    // `snapshot` is the Dock's tweaks map when the dialog opened; "Fill from current Dock" copies it.
    EditPresetModel(const Preset& preset, Tweaks snapshot, QObject* parent = nullptr);

    [[nodiscard]] QString storedName() const { return m_storedName; }
    [[nodiscard]] QString localName() const { return m_name; }
    [[nodiscard]] QString localMode() const { return m_v.mode; }
    [[nodiscard]] QString localPos() const { return m_v.pos; }
    [[nodiscard]] QString localEff() const { return m_v.effect; }
    [[nodiscard]] bool localHidden() const { return m_v.showHidden; }
    [[nodiscard]] bool localAH() const { return m_v.autohideOn; }
    [[nodiscard]] bool localRec() const { return m_v.showRecents; }
    [[nodiscard]] bool localInd() const { return m_v.showIndicators; }
    [[nodiscard]] bool localMapp() const { return m_v.minimizeToApp; }
    [[nodiscard]] bool localMag() const { return m_v.magnification; }
    [[nodiscard]] bool localS2O() const { return m_v.scrollToOpen; }
    [[nodiscard]] bool localSpld() const { return m_v.springLoad; }
    [[nodiscard]] bool localGrpW() const { return m_v.groupWindows; }
    [[nodiscard]] double localSize() const { return m_v.size; }
    [[nodiscard]] double localMagSz() const { return m_v.magSize; }
    [[nodiscard]] double localAHSpd() const { return m_v.ahSpeed; }
    [[nodiscard]] double localAHDelay() const { return m_v.ahDelay; }

    void setLocalName(const QString& value) { set(m_name, value); }
    void setLocalMode(const QString& value) { set(m_v.mode, value); }
    void setLocalPos(const QString& value) { set(m_v.pos, value); }
    void setLocalEff(const QString& value) { set(m_v.effect, value); }
    void setLocalHidden(bool value) { set(m_v.showHidden, value); }
    void setLocalAH(bool value) { set(m_v.autohideOn, value); }
    void setLocalRec(bool value) { set(m_v.showRecents, value); }
    void setLocalInd(bool value) { set(m_v.showIndicators, value); }
    void setLocalMapp(bool value) { set(m_v.minimizeToApp, value); }
    void setLocalMag(bool value) { set(m_v.magnification, value); }
    void setLocalS2O(bool value) { set(m_v.scrollToOpen, value); }
    void setLocalSpld(bool value) { set(m_v.springLoad, value); }
    void setLocalGrpW(bool value) { set(m_v.groupWindows, value); }
    void setLocalSize(double value) { set(m_v.size, value); }
    void setLocalMagSz(double value) { set(m_v.magSize, value); }
    void setLocalAHSpd(double value) { set(m_v.ahSpeed, value); }
    void setLocalAHDelay(double value) { set(m_v.ahDelay, value); }

    [[nodiscard]] QString sizeText() const { return pxCaption(m_v.size); }
    [[nodiscard]] QString magSizeText() const { return pxCaption(m_v.magSize); }
    [[nodiscard]] QString ahSpeedText() const { return speedCaption(m_v.ahSpeed); }
    [[nodiscard]] QString ahDelayText() const { return delayCaption(m_v.ahDelay); }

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
    template <typename T>
    void set(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }

    QString m_storedName;
    QString m_name;
    TweakValues m_v;
    Tweaks m_snapshot;
};

} // namespace baylo
