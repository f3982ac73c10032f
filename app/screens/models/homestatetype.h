#pragma once

#include "app/dock/homestate.h"

#include <QtQml/qqml.h>

// HomeState lives in the core library, which knows nothing of QML; the screens create it by this name.
struct HomeStateForeign {
    Q_GADGET
    QML_FOREIGN(baylo::HomeState)
    QML_NAMED_ELEMENT(HomeState)
};
