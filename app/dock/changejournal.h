#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace baylo {

// Where a change records the Dock as it was before it: the undo history implements it above this layer.
class ChangeJournal {
public:
    virtual ~ChangeJournal() = default;
    // Copies the whole Dock domain aside under `label`; whether a snapshot was taken. A snapshot that cannot be
    // taken only logs a warning, and the change goes ahead.
    virtual QCoro::Task<bool> takeSnapshot(QString label) = 0;
};

} // namespace baylo
