#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace baylo {

// The screens' texts and decisions that are not colours (see screentext.h), for QML.
class Rules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString modeCardTitle(bool busy, bool minimal) const;
    Q_INVOKABLE QString modeCardSubtitle(bool busy, bool stabilizing, bool minimal) const;
    Q_INVOKABLE bool modeTabReacts(bool tabMinimal, bool minimal, bool busy, bool stabilizing) const;
};

} // namespace baylo
