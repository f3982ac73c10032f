#pragma once

#include <QMetaType>
#include <QString>

namespace baylo {

// What an operation did, for whoever started it: the window shows `message` as a toast (an error toast when
// it failed, with "Undo" when it left an undo snapshot), the command line prints it and exits 0 or 1.
// Operations never throw; everything they have to say is here and in the activity log.
struct Outcome {
    enum class Status {
        succeeded,
        failed,
        cancelled, // nothing was done: a question answered no, an operation already running here
    };

    Status status = Status::cancelled;
    QString message;       // may be empty: a setting's write says nothing on success
    bool undoable = false; // the change left an undo snapshot

    [[nodiscard]] bool ok() const { return status == Status::succeeded; }
    [[nodiscard]] bool failed() const { return status == Status::failed; }
    [[nodiscard]] bool cancelled() const { return status == Status::cancelled; }

    [[nodiscard]] static Outcome done(QString message = {}, bool undoable = false)
    {
        return {Status::succeeded, std::move(message), undoable};
    }
    [[nodiscard]] static Outcome failure(QString message) { return {Status::failed, std::move(message), false}; }
    [[nodiscard]] static Outcome nothing() { return {}; }
};

} // namespace baylo

Q_DECLARE_METATYPE(baylo::Outcome)
