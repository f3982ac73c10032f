#pragma once

#include "app/dock/dockuser.h"
#include "app/dock/outcome.h"
#include "app/runner/runner.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <stdexcept>

namespace baylo {

// The steps that end this user's Dock and rely on launchd to start it again. A Mac that keeps the Dock
// down after a quit (or after any end) needs Baylo to start it itself.
enum class DockRestart {
    settingWrite,
    settingReset,
    minimal,
    normal,
    flagRemoval, // Normal without a usable backup, and the forced removal of a flag that came back
    spacer,
    factoryReset,
    presetLoad,
    snapshotRestore, // undo, redo, going back
    items,           // a change of the Dock's items
    startUp,         // not a restart: Baylo found no Dock as it started
};

// The error toast of an operation that left the Dock down.
inline const QString kDockDownToast = QStringLiteral("The Dock did not start again");

struct DockDownError : std::runtime_error {
    DockDownError()
        : std::runtime_error("the Dock did not come back, even after launchctl kickstart")
    {
    }
};

// A step refused for a reason a person can act on ("Plank is not running — start it, then try again"): its text is
// the operation's message as it is.
struct DockProblemError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Waits for a Dock of this user after `step`; when none came back, starts it through launchd and waits
// once more. Logs what it did; false when there is still no Dock. `user`: whose Dock (Baylo's own by default).
QCoro::Task<bool> dockCameBack(DockRestart step, DockUser user = {});
// dockCameBack for operations that fail by throwing: throws DockDownError.
QCoro::Task<> requireDockBack(DockRestart step);
// What a change made with the Dock stopped did, and whether a Dock runs again after it.
struct StoppedDockChange {
    CommandResult result;
    bool dockBack = false;
};
// Runs `command`, a line that stops the Dock, makes its change and ends the Dock (so that a Dock that writes
// its state back cannot undo the change), then waits for the Dock after `step` as dockCameBack does. Only
// the line's end starts the Dock again, so it runs in a session of its own and gets to that end even if
// Baylo is killed meanwhile.
QCoro::Task<StoppedDockChange> changeWithDockStopped(QString tag, QString command, DockRestart step,
                                                     DockUser user = {});
// changeWithDockStopped for operations that fail by throwing: DockDownError when no Dock came back, else
// std::runtime_error(`why`) when the change failed.
QCoro::Task<CommandResult> requireStoppedDockChange(QString tag, QString command, DockRestart step, std::string why,
                                                    DockUser user = {});
// At start: when launchd manages a Dock for this user and none runs, the same as dockCameBack. A system
// without that service (Linux without the stand-in's session) is left alone. False only when a Dock
// should run and still does not.
QCoro::Task<bool> startDockIfDown();

// The toast of an operation that failed with `failure`: kDockDownToast for a Dock left down, a DockProblemError's own
// text, else `otherwise`.
[[nodiscard]] QString failureToast(std::exception_ptr failure, const QString& otherwise);

} // namespace baylo
