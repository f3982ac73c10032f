/*
 * Waits for the Dock after a step that ended it and, if none came back, starts it through launchd
 * and waits once more. The outcome travels up as a bool, which the require functions turn into
 * exceptions and failureToast turns into the text a person sees. Commands run one after another,
 * each awaited before the next, and the step passed in only selects the tag its wait is logged
 * under.
 */
#include "app/dock/dockreturn.h"

#include "app/dock/dockcommands.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"

#include <algorithm>
#include <iterator>

namespace baylo {

namespace {

struct RestartRow {
    DockRestart step;
    const char* waitTag; // the wait after the step; its second wait, after a kickstart, adds "2"
};

// The first waits keep the tags the operations' logs have always shown.
constexpr RestartRow kRestarts[] = {
    {DockRestart::settingWrite, "w-up"},
    {DockRestart::settingReset, "r-up"},
    {DockRestart::minimal, "min-up"},
    {DockRestart::normal, "dock-up"},
    {DockRestart::flagRemoval, "fl-up"},
    {DockRestart::spacer, "spc-up"},
    {DockRestart::factoryReset, "rst-up"},
    {DockRestart::presetLoad, "p-dock-up"},
    {DockRestart::snapshotRestore, "u-dock-up"},
    {DockRestart::items, "it-up"},
    {DockRestart::startUp, "start-up"},
};

// The result of the search is dereferenced without a check for the end, so each DockRestart value
// must have a row in kRestarts; add the row together with a new enumerator.
const RestartRow& rowOf(DockRestart step)
{
    const auto* row = std::find_if(std::begin(kRestarts), std::end(kRestarts),
                                   [step](const RestartRow& r) { return r.step == step; });
    return *row;
}

// Starts the Dock through launchd and waits for it; whether one runs then.
QCoro::Task<bool> kickstartAndWait(QString waitTag, DockUser user)
{
    const QString kickTag = QStringLiteral("kick");
    const QString kickCmd = user.inSession(kickstartDockCommand());
    // The kickstart's own result is dropped: only the wait below decides whether a Dock runs.
    co_await runCommand(kickTag, kickCmd);
    const QString warn = QStringLiteral("  ⚠️  Dock did not come back — started it again");
    co_await ActivityLog::write(warn);
    // A preset load that needs the kickstart logs "p-dock-up", "kick", then "p-dock-up2".
    const QString againTag = waitTag + QStringLiteral("2");
    const QString waitCmd = user.inSession(waitForDockCommand());
    const CommandResult again = co_await runCommand(againTag, waitCmd);
    if (!again.ok) {
        const QString line = QStringLiteral("  ❌ Dock is not running: launchctl kickstart did not bring it back");
        co_await ActivityLog::write(line);
    }
    co_return again.ok;
}

} // namespace

QCoro::Task<bool> dockCameBack(DockRestart step, DockUser user)
{
    const QString waitTag = QLatin1String(rowOf(step).waitTag);
    const QString waitCmd = user.inSession(waitForDockCommand());
    // The wait's loop ends on the pgrep that found a Dock, so its status says whether one runs.
    const CommandResult waited = co_await runCommand(waitTag, waitCmd);
    if (waited.ok)
        co_return true;
    auto kicked = kickstartAndWait(waitTag, user);
    co_return co_await kicked;
}

QCoro::Task<> requireDockBack(DockRestart step)
{
    auto back = dockCameBack(step);
    if (!co_await back)
        throw DockDownError();
}

QCoro::Task<StoppedDockChange> changeWithDockStopped(QString tag, QString command, DockRestart step, DockUser user)
{
    StoppedDockChange change;
    auto changing = runCommand(tag, command, ChildSession::own);
    change.result = co_await changing;
    // Runs even when the change failed, because the line has stopped the Dock either way; the
    // caller gets both results and judges them separately.
    auto back = dockCameBack(step, user);
    change.dockBack = co_await back;
    co_return change;
}

QCoro::Task<CommandResult> requireStoppedDockChange(QString tag, QString command, DockRestart step, std::string why,
                                                    DockUser user)
{
    auto changing = changeWithDockStopped(tag, command, step, user);
    const StoppedDockChange change = co_await changing;
    // Checked before the command's result, so when both went wrong the missing Dock is what gets
    // reported and `why` is not used.
    if (!change.dockBack)
        throw DockDownError();
    if (!change.result.ok)
        throw std::runtime_error(why);
    co_return change.result;
}

QCoro::Task<bool> startDockIfDown()
{
    const QString tag = QStringLiteral("dock-chk");
    const QString command = dockStateAtStartCommand();
    const CommandResult state = co_await runCommand(tag, command);
    // Only the exact output "down" leads to a kickstart; anything else, empty output included,
    // counts as nothing to do.
    if (state.out != QLatin1String("down"))
        co_return true;
    // There was no first wait here, so the log shows "start-up2" without a "start-up" before it.
    auto kicked = kickstartAndWait(QLatin1String(rowOf(DockRestart::startUp).waitTag), DockUser());
    co_return co_await kicked;
}

QString failureToast(std::exception_ptr failure, const QString& otherwise)
{
    try {
        // Rethrowing a null exception_ptr is undefined, so a null failure skips to `otherwise`, as
        // does an exception of any other type.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const DockDownError&) {
        return kDockDownToast;
    } catch (const DockProblemError& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return otherwise;
}

} // namespace baylo
