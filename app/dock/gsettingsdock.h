#pragma once

#include "app/dock/dockbackend.h"
#include "app/runner/runner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

// What the Linux docks kept in GSettings (Plank, Dash to Dock) share: GVariant text both ways, the guard that
// refuses a line when the dock is absent, and checked writes. Every line here is for `bash -c` through the runner.

namespace baylo {

// Exit statuses of the docks' lines, each with its own message (gsettingsProblem).
enum class GsExit : int {
    notRunning = 69,
    noSchema = 70,
    noKey = 71,
    refused = 72,     // dconf did not take a write
    fileFailed = 73,  // a file or folder could not be written, moved or read
    nameClash = 74,   // a launcher of the same name is already where it had to go
    badSnapshot = 75, // a snapshot that is not one of this dock
    busy = 76,        // the dock has not yet taken in the last change, and the next one could undo it
};

// How a dock is addressed and what its lines check first.
struct GsDock {
    QString schema;    // "net.launchpad.plank.dock.settings"
    QString dconfPath; // "/net/launchpad/plank/docks/dock1/"
    bool relocatable;  // addressed as schema:path
    QString process;   // the process that is the dock ("plank", "gnome-shell")
    // The name the dock owns on the session's bus, when it has one: a dock of another session of this user (another
    // display, another login) is not this session's, though its process runs.
    QString busName;
    QStringList extraSchemas; // schemas its lines also read ("org.gnome.shell")

    // The schema argument of gsettings, quoted for the shell.
    [[nodiscard]] QString schemaArg() const;
};

// `key` → value text, from `gsettings list-recursively` lines ("schema key value"). Lines starting with "@" are a
// line's own additions (counts), not keys.
[[nodiscard]] std::map<QString, QString> parseGsList(const QByteArray& out);

// GVariant text, as gsettings prints it and takes it.
[[nodiscard]] QString gvBool(bool value);
[[nodiscard]] QString gvInt(qint64 value);
// Printed as GLib prints a double (%.17g, ".0" when it has no point), so that a read-back compares equal.
[[nodiscard]] QString gvDouble(double value);
// A word such as 'bottom'; quotes and backslashes escaped.
[[nodiscard]] QString gvString(const QString& value);

[[nodiscard]] std::optional<bool> gvToBool(const QString& text);
// An integer or a real, with or without a type annotation ("uint32 5").
[[nodiscard]] std::optional<double> gvToNumber(const QString& text);
[[nodiscard]] std::optional<QString> gvToString(const QString& text);
// A string array ("['a', \"b'c\"]", "@as []"); none when the text is not one.
[[nodiscard]] std::optional<QStringList> gvToStrings(const QString& text);

// A key's value from parseGsList's map: none (invalid) when the key is absent or its text is not of that kind.
[[nodiscard]] std::optional<double> gsNumber(const std::map<QString, QString>& keys, const char* key);
[[nodiscard]] std::optional<QString> gsText(const std::map<QString, QString>& keys, const char* key);
[[nodiscard]] QVariant gsBool(const std::map<QString, QString>& keys, const char* key);

// One key's new value text.
struct GsWrite {
    QString key;
    QString text;
};

// Refuses with GsExit::noSchema when a schema is not installed, then GsExit::notRunning when the dock's process
// is not one of this user's. Ends with "; ".
[[nodiscard]] QString gsGuardLine(const GsDock& dock);
// Every key checked first (GsExit::noKey: nothing written), then each set and read back: gsettings answers 0
// even when dconf refused the write, so only the read-back tells (GsExit::refused).
[[nodiscard]] QString gsWriteLine(const GsDock& dock, const std::vector<GsWrite>& writes);
// Each key back to its default: checked present, reset, and then unset in dconf (GsExit::refused otherwise).
[[nodiscard]] QString gsResetLine(const GsDock& dock, const QStringList& keys);

// A line's own text with its exit statuses named: "@E73" becomes "exit 73". Outside input never goes through
// here: it reaches a line as shell variables set before.
[[nodiscard]] QString gsNamedExits(QString line);

// The message for a line's exit status; `key` names the key of a write, where there is one.
[[nodiscard]] QString gsProblem(const GsDock& dock, const QString& dockName, int exitCode, const QString& key = {});

// The step a line's result makes.
[[nodiscard]] DockStep gsStep(const GsDock& dock, const QString& dockName, int exitCode, const QString& key = {});

// One Baylo setting on a dock's keys: the table rows of PlankBackend and DashToDockBackend.
struct GsRow {
    DockSetting setting;
    // The keys the dock must have for Baylo to offer the setting, and those its "Reset" puts back (unused
    // places null).
    std::array<const char*, 3> needs;
    std::array<const char*, 3> resets;
    // The keys a write sets for a value (already rounded), with the picture holding it. A write of a key the
    // schema lacks that is not among `needs` is left out: it only keeps another setting in step.
    std::vector<GsWrite> (*toDock)(const QVariant& value, const DockSettings& settings);
    // The field value from the dock's keys; invalid when they hold nothing Baylo shows.
    QVariant (*fromDock)(const std::map<QString, QString>& keys);
};

// What the two GSettings docks share: the table's reads, writes and resets, the guard before each line.
class GsettingsBackend : public DockBackend {
public:
    [[nodiscard]] bool has(DockSetting setting) const override;
    [[nodiscard]] bool hasSpacers() const override { return false; }
    [[nodiscard]] bool hasItems() const override { return false; }
    [[nodiscard]] QCoro::Task<DockStep> write(const DockKey& k, QVariant value, DockSettings settings) override;
    [[nodiscard]] QCoro::Task<DockStep> reset(const DockKey& k) override;
    [[nodiscard]] QCoro::Task<DockStep> addSpacer() override;

protected:
    GsettingsBackend(GsDock dock, std::span<const GsRow> rows);

    // The guard and `body`, run under `tag`.
    [[nodiscard]] QCoro::Task<CommandResult> runGuarded(QString tag, QString body) const;
    // Fills `reading` with the value of every row the keys give, and remembers which keys the schema has.
    void takeKeys(const std::map<QString, QString>& keys, DockReading& reading);
    // The writes of every setting a preset load writes that this dock has; empty when none.
    [[nodiscard]] std::vector<GsWrite> loadWrites(const TweakValues& values) const;
    // Throws std::runtime_error with the line's message when `result` failed.
    void require(const CommandResult& result) const;
    [[nodiscard]] DockStep stepOf(const CommandResult& result) const;

    const GsDock m_dock;

private:
    [[nodiscard]] const GsRow* row(DockSetting setting) const;
    [[nodiscard]] std::vector<GsWrite> writesFor(const GsRow& r, const QVariant& value,
                                                 const DockSettings& settings) const;

    std::span<const GsRow> m_rows;
    std::optional<std::set<QString>> m_keys; // as of the last read; none before it
};

} // namespace baylo
