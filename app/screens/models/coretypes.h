#pragma once

#include "app/dock/dockcontroller.h"
#include "app/dock/operationgate.h"
#include "app/history/undohistory.h"
#include "app/presets/presetlibrary.h"

#include <QtQml/qqml.h>

// The app's parts live in libraries that know nothing of QML; the screens reach them as typed properties of
// HomeScreen and never create them.
struct DockControllerForeign {
    Q_GADGET
    QML_FOREIGN(baylo::DockController)
    QML_NAMED_ELEMENT(DockController)
    QML_UNCREATABLE("Owned by the home screen")
};

struct OperationGateForeign {
    Q_GADGET
    QML_FOREIGN(baylo::OperationGate)
    QML_NAMED_ELEMENT(OperationGate)
    QML_UNCREATABLE("Owned by the home screen")
};

struct PresetLibraryForeign {
    Q_GADGET
    QML_FOREIGN(baylo::PresetLibrary)
    QML_NAMED_ELEMENT(PresetLibrary)
    QML_UNCREATABLE("Owned by the home screen")
};

struct UndoHistoryForeign {
    Q_GADGET
    QML_FOREIGN(baylo::UndoHistory)
    QML_NAMED_ELEMENT(UndoHistory)
    QML_UNCREATABLE("Owned by the home screen")
};
