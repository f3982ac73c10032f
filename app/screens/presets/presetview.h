#pragma once

#include <QColor>
#include <QObject>
#include <QVariantMap>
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

    // Looks as maps of fill, border, borderWidth, content, caption, strong (see Theme).
    Q_INVOKABLE QVariantMap presetCard(bool dark) const;
    Q_INVOKABLE QVariantMap loadPill(bool dark, bool minimal) const;
    // The save button, plus "near" and "far": its shadows as maps of colour, blur, spread, dy.
    Q_INVOKABLE QVariantMap glowSave(double pulse, bool dark, bool minimal) const;
    Q_INVOKABLE QVariantMap textField(bool focused, bool dark, bool minimal) const;
    Q_INVOKABLE QVariantMap editFrame(bool dark) const;
    Q_INVOKABLE QVariantMap editCard(bool dark) const;
    Q_INVOKABLE QVariantMap editSegment(bool selected, bool dark, bool minimal) const;
    Q_INVOKABLE QVariantMap editFill(bool minimal) const;
    Q_INVOKABLE QVariantMap editCancel(bool dark) const;
    Q_INVOKABLE QVariantMap editSave(bool dark, bool minimal) const;
};

} // namespace baylo
