#pragma once

#include "app/dock/dockkeys.h"
#include "app/dock/dockreturn.h"
#include "app/dock/outcome.h"
#include "app/dock/tweaks.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <span>

namespace baylo {

// The docks Baylo manages: the Mac's (the stand-in on Linux), Plank, and Dash to Dock (Ubuntu Dock too).
enum class DockKind { mac, plank, dashToDock };

struct DockKindInfo {
    DockKind kind;
    const char* id;   // "mac", "plank", "dash-to-dock": the command line's --dock and BAYLO_DOCK
    const char* name; // "the Dock", "Plank", "Dash to Dock": for sentences
};
[[nodiscard]] std::span<const DockKindInfo> dockKinds();
[[nodiscard]] const DockKindInfo& dockKindInfo(DockKind kind);
// The kind for an id ("plank"); none for any other text.
[[nodiscard]] std::optional<DockKind> dockKindFromId(const QString& id);

// The key of a preset's tweaks that names the dock it was saved from; absent: the Mac's.
inline constexpr const char* kTweakDockKey = "dock";
// The kind of dock a tweaks map was saved from.
[[nodiscard]] DockKind tweaksDock(const Tweaks& tweaks);

// What one read of the dock found.
struct DockReading {
    // Empty when it was read; else why not ("Plank's settings schema is not installed"). Nothing else is set then.
    QString problem;
    Mode mode = Mode::normal;
    // The field value (as DockSettings holds it) of each setting the dock has.
    std::map<DockSetting, QVariant> values;
    int appCount = 0; // pinned apps
};

// What a step that may end the dock did.
struct DockStep {
    bool ok = false;
    bool dockBack = true; // false: the dock was ended and did not come back
    QString problem;      // a failure's own message for a person, when it has one ("Plank is not running")
};

// How a mode switch ended, short of a failure (which throws std::exception).
struct ModeSwitchEnd {
    // Normal only: the switch brought the pinned apps back (the controller remembers when).
    bool restored = false;
    // A switch that ended early with the mode set but a failure to report ("No backup — flag removed").
    std::optional<QString> earlyFailure;
};

// One dock: which settings it has and every command that reads or changes it. The controller keeps the
// operations' common parts (the gate, the undo snapshot, the picture, the outcome); a backend runs the dock's own
// commands through the runner, so each is in the activity log, and reports what their statuses said.
// Steps that fail by throwing throw std::exception with a text for the log.
class DockBackend {
public:
    virtual ~DockBackend() = default;

    [[nodiscard]] virtual DockKind kind() const = 0;
    // False for the stand-in of a dock that is not there: its reads and changes only say why.
    [[nodiscard]] virtual bool present() const { return true; }
    [[nodiscard]] QString name() const { return QString::fromUtf8(dockKindInfo(kind()).name); }
    // Whether this dock has `setting`: declared by the backend and, where it reads a schema, present in the one
    // installed (as of the last read). A setting it lacks is shown disabled and never written.
    [[nodiscard]] virtual bool has(DockSetting setting) const = 0;
    // "Not available with Plank".
    [[nodiscard]] QString unavailableText() const { return QStringLiteral("Not available with ") + name(); }
    [[nodiscard]] virtual bool hasSpacers() const = 0;
    // Whether the dock has pinned items Baylo can list and edit (the Dock items card).
    [[nodiscard]] virtual bool hasItems() const = 0;

    // Every setting it has, the mode and the pinned apps' count.
    [[nodiscard]] virtual QCoro::Task<DockReading> read() = 0;
    // One setting's write. `value` is already rounded (writtenValue); `settings` is the picture with it, for
    // settings that map onto several keys of the dock or depend on another (Plank's zoom is a share of the size).
    [[nodiscard]] virtual QCoro::Task<DockStep> write(const DockKey& k, QVariant value, DockSettings settings) = 0;
    // Back to the dock's own default.
    [[nodiscard]] virtual QCoro::Task<DockStep> reset(const DockKey& k) = 0;
    // The bodies of the mode switches: between the log's header and storing the mode. `lastRestore`: when the last
    // switch to Normal restored the pinned apps (invalid: never).
    [[nodiscard]] virtual QCoro::Task<ModeSwitchEnd> switchToMinimal(QDateTime lastRestore) = 0;
    [[nodiscard]] virtual QCoro::Task<ModeSwitchEnd> switchToNormal() = 0;
    // Only called when hasSpacers().
    [[nodiscard]] virtual QCoro::Task<DockStep> addSpacer() = 0;
    // Every setting and the pinned items back to the dock's defaults; throws when it could not. What the
    // factory reset's question says it does ("Restores factory macOS defaults. …").
    [[nodiscard]] virtual QCoro::Task<> resetToFactory() = 0;
    [[nodiscard]] virtual QString factoryResetQuestion() const = 0;

    // A snapshot is one file holding the dock's whole state (settings and pinned items) for undo and presets.
    // The command line writing it to `path` (quoted here), replacing what is there; it fails when the export did.
    [[nodiscard]] virtual QString exportSnapshotCommand(const QString& path) const = 0;
    // The line bringing `path` back as the dock's whole state; fails, leaving the dock as it was, when the file
    // cannot be imported. The caller runs it with runChange.
    [[nodiscard]] virtual QString restoreSnapshotCommand(const QString& path) const = 0;
    // Prints how many pinned apps the snapshot at `path` holds.
    [[nodiscard]] virtual QString snapshotAppCountCommand(const QString& path) const = 0;
    // What a preset's copy of the snapshot needs after its export (the Mac's drops the Minimal flag); empty: nothing.
    [[nodiscard]] virtual QString presetCleanCommand(const QString&) const { return {}; }
    // What a preset load of this dock's own snapshot runs after it worked (the Mac's makes it the Minimal backup,
    // fails when it could not); empty: nothing.
    [[nodiscard]] virtual QString afterLoadCommand(const QString&) const { return {}; }
    // Succeeds only when `path` is a snapshot of this kind of dock.
    [[nodiscard]] virtual QString checkSnapshotCommand(const QString& path) const = 0;
    // Runs a restore's or a load's line as this dock needs it, and tells whether the dock runs after it. The Mac's
    // runs in a session of its own (it stops the Dock) and is followed by the wait for the Dock after `step`;
    // by default it is an ordinary command of a dock that the line never ends.
    [[nodiscard]] virtual QCoro::Task<StoppedDockChange> runChange(QString tag, QString command, DockRestart step);
    // At start: lets a dock that a killed Baylo left stopped run again, and starts one that should run and does not.
    // False only when it should run and still does not. By default, nothing to do.
    [[nodiscard]] virtual QCoro::Task<bool> wakeAtStart();
    // After a write or a reset: whether the dock runs (the Mac's Dock was ended by it). By default, true.
    [[nodiscard]] virtual QCoro::Task<bool> cameBack(DockRestart step);
    // A preset load's one line: the snapshot at `snapshotPath` brought back first (empty: none, a preset of another
    // kind of dock, whose items do not travel), then every setting of `values` that the load writes and this dock
    // has, then the mode (Minimal for a Minimal preset). It exits with a LoadExit. Throws TweakTypeError.
    [[nodiscard]] virtual QString loadCommand(const QString& snapshotPath, const TweakValues& values) const = 0;
};

// A backend for `kind`.
[[nodiscard]] std::shared_ptr<DockBackend> makeDockBackend(DockKind kind);

} // namespace baylo
