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

    // Past this many presets the card keeps its height and scrolls within itself, so that the page
    // and its start-up cost the same however many presets there are.
    static constexpr int kRowsShown = 7;

    // The list's height: all of its rows up to kRowsShown, then that many. Rows are of one height,
    // so the list's estimate of its content (`contentHeight`) is exact before every row is built.
    Q_INVOKABLE double listHeight(double contentHeight, int count) const;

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
