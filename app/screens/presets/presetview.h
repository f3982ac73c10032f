#pragma once

#include "app/screens/presets/glowlookvalue.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace baylo {

// The preset screens' texts and looks for QML. Every function names what it depends on in its
// arguments, so bindings follow the scheme, the mode and the pulse.
class PresetView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "N apps  ·  " and the date as the list shows it.
    Q_INVOKABLE QString subtitle(int appCount, const QString& date) const;

    Q_INVOKABLE baylo::LookValue presetCard(bool dark) const;
    Q_INVOKABLE baylo::LookValue loadPill(bool dark, bool minimal) const;
    Q_INVOKABLE baylo::GlowLookValue glowSave(double pulse, bool dark, bool minimal) const;
    Q_INVOKABLE baylo::LookValue textField(bool focused, bool dark, bool minimal) const;
    Q_INVOKABLE baylo::LookValue editFrame(bool dark) const;
    Q_INVOKABLE baylo::LookValue editCard(bool dark) const;
    Q_INVOKABLE baylo::LookValue editSegment(bool selected, bool dark, bool minimal) const;
    Q_INVOKABLE baylo::LookValue editFill(bool minimal) const;
    Q_INVOKABLE baylo::LookValue editCancel(bool dark) const;
    Q_INVOKABLE baylo::LookValue editSave(bool dark, bool minimal) const;
};

} // namespace baylo
