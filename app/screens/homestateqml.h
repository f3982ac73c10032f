#pragma once

#include "app/dock/homestate.h"

#include <QtQml/qqml.h>

namespace baylo {

// HomeState lives in the core library, which knows nothing of QML; the screens name it here so that
// QML documents can declare properties of its type. It is created by HomeScreen only.
struct HomeStateForeign {
    Q_GADGET
    QML_FOREIGN(baylo::HomeState)
    QML_NAMED_ELEMENT(HomeState)
    QML_UNCREATABLE("Created by HomeScreen")
};

} // namespace baylo
