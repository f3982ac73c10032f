#include "app/dock/plankbackend.h"

#include "app/runner/log.h"
#include "app/storage/text.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace baylo {

namespace {

const QString kKind = QStringLiteral("plank-dock1");

int clampedSize(double size) { return std::clamp(int(std::lround(size)), 24, 128); }

// Plank zooms by a share of the icon size; Baylo, as the Mac, keeps the magnified size in pixels.
int zoomPercent(double magSize, double size)
{
    return std::clamp(int(std::lround(magSize * 100.0 / clampedSize(size))), 100, 200);
}

const GsRow kPlankRows[] = {
    {.setting = DockSetting::size,
     .needs = {"icon-size"},
     .resets = {"icon-size"},
     .toDock = [](const QVariant& v, const DockSettings& s) -> std::vector<GsWrite> {
         return {{QStringLiteral("icon-size"), gvInt(clampedSize(v.toDouble()))},
                 {QStringLiteral("zoom-percent"), gvInt(zoomPercent(s.magSize, v.toDouble()))}};
     },
     .fromDock = [](const std::map<QString, QString>& k) -> QVariant {
         const auto size = gsNumber(k, "icon-size");
         return size ? QVariant(*size) : QVariant();
     }},
    {.setting = DockSetting::magnification,
     .needs = {"zoom-enabled"},
     .resets = {"zoom-enabled"},
     .toDock = [](const QVariant& v, const DockSettings&) -> std::vector<GsWrite> {
         return {{QStringLiteral("zoom-enabled"), gvBool(v.toBool())}};
     },
     .fromDock = [](const std::map<QString, QString>& k) { return gsBool(k, "zoom-enabled"); }},
    {.setting = DockSetting::magSize,
     .needs = {"zoom-percent", "icon-size"},
     .resets = {"zoom-percent"},
     .toDock = [](const QVariant& v, const DockSettings& s) -> std::vector<GsWrite> {
         return {{QStringLiteral("zoom-percent"), gvInt(zoomPercent(v.toDouble(), s.size))}};
     },
     .fromDock = [](const std::map<QString, QString>& k) -> QVariant {
         const auto size = gsNumber(k, "icon-size");
         const auto zoom = gsNumber(k, "zoom-percent");
         return size && zoom ? QVariant(*size * *zoom / 100.0) : QVariant();
     }},
    // Plank's other modes hide by windows; only 'auto' is the Mac's plain autohide.
    {.setting = DockSetting::autohideOn,
     .needs = {"hide-mode"},
     .resets = {"hide-mode"},
     .toDock = [](const QVariant& v, const DockSettings&) -> std::vector<GsWrite> {
         return {{QStringLiteral("hide-mode"), gvString(v.toBool() ? QStringLiteral("auto") : QStringLiteral("none"))}};
     },
     .fromDock = [](const std::map<QString, QString>& k) -> QVariant {
         const auto mode = gsText(k, "hide-mode");
         return mode ? QVariant(*mode == QLatin1String("auto")) : QVariant();
     }},
    {.setting = DockSetting::ahDelay,
     .needs = {"unhide-delay"},
     .resets = {"unhide-delay"},
     .toDock = [](const QVariant& v, const DockSettings&) -> std::vector<GsWrite> {
         return {{QStringLiteral("unhide-delay"), gvInt(std::max(0L, std::lround(v.toDouble() * 1000.0)))}};
     },
     .fromDock = [](const std::map<QString, QString>& k) -> QVariant {
         const auto ms = gsNumber(k, "unhide-delay");
         return ms ? QVariant(*ms / 1000.0) : QVariant();
     }},
    // A dock at the top has no place among Baylo's positions: left out of the reading.
    {.setting = DockSetting::pos,
     .needs = {"position"},
     .resets = {"position"},
     .toDock = [](const QVariant& v, const DockSettings&) -> std::vector<GsWrite> {
         return {{QStringLiteral("position"), gvString(v.toString())}};
     },
     .fromDock = [](const std::map<QString, QString>& k) -> QVariant {
         const auto pos = gsText(k, "position");
         if (!pos ||
             !QStringList{QStringLiteral("left"), QStringLiteral("bottom"), QStringLiteral("right")}.contains(*pos))
             return {};
         return *pos;
     }},
};

GsDock plankDock()
{
    return {.schema = QStringLiteral("net.launchpad.plank.dock.settings"),
            .dconfPath = QStringLiteral("/net/launchpad/plank/docks/dock1/"),
            .relocatable = true,
            .process = QStringLiteral("plank"),
            .busName = QStringLiteral("net.launchpad.plank"),
            .extraSchemas = {}};
}

QString xdgFolder(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // The XDG rule: a relative value is ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + QLatin1Char('/') + fallback;
}

} // namespace

PlankBackend::PlankBackend()
    : GsettingsBackend(plankDock(), kPlankRows)
{
}

QString PlankBackend::launcherFolder()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/plank/dock1/launchers");
}

QString PlankBackend::backupFolder()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/baylo/plank-dock1-launchers");
}

namespace {

// $S the schema argument, $P the dconf path, $L and $B the two folders; `settle` waits (about ten seconds at
// most, failing then) until the apps Plank shows are as many as its folder holds launchers of apps (docklets
// are not in its list). Plank removes a launcher's
// file once it has dropped its item, some time after the file went: a launcher put back under the same name
// before then is deleted with it. So nothing goes back into the folder before Plank has settled. A Plank without
// its D-Bus list has nothing to wait for. `put` copies or moves a launcher in under a name Plank ignores, then
// renames it: Plank reads a launcher as soon as it appears, and one it read half written never shows. A move
// copies too and drops the source only after the rename: a kill between a move's steps otherwise left the launcher
// under the hidden name alone, where the next `put` wrote over it. Now it is where it was, or in both places, which
// Normal settles.
QString prelude(const GsDock& dock)
{
    return QStringLiteral("S=") + dock.schemaArg() + QStringLiteral("; P=") + shellWord(dock.dconfPath) +
           QStringLiteral("; L=") + shellQuote(PlankBackend::launcherFolder()) + QStringLiteral("; B=") +
           shellQuote(PlankBackend::backupFolder()) +
           QStringLiteral("; shown() { r=$(gdbus call --session --dest net.launchpad.plank --object-path "
                          "/net/launchpad/plank/dock1 --method net.launchpad.plank.Items.GetPersistentApplications "
                          "2>/dev/null) || return 1; printf '%s' \"$r\" | grep -o 'file://' | wc -l; }; "
                          "settle() { i=0; while n=$(shown) && [ \"$n\" -ne \"$(grep -ls '^Launcher=file:' "
                          "\"$L\"/*.dockitem | wc -l)\" ]; do i=$((i+1)); [ $i -le 100 ] || return 1; "
                          "sleep 0.1; done; }; "
                          "put() { cp -p \"$2\" \"$3/.baylo-put\" && mv -f \"$3/.baylo-put\" \"$3/${2##*/}\" && "
                          "{ [ \"$1\" = cp ] || rm -f \"$2\"; }; }; ");
}

// Copies or moves (`how`, through `put`) the launchers of folder variable `from` into `to`: first those the order in $o
// names, in that order, since Plank places a launcher where it appears, then the rest. A name already there is left.
QString putBackLine(const QString& how, const char* from, const char* to)
{
    const QString f = QStringLiteral("\"$") + QLatin1String(from);
    const QString t = QStringLiteral("\"$") + QLatin1String(to);
    return QStringLiteral("printf '%s\\n' \"$o\" | grep -o \"'[^'/]*'\" | tr -d \"'\" | while IFS= read -r n; do "
                          "[ -f ") +
           f + QStringLiteral("/$n\" ] || continue; if [ ! -e ") + t + QStringLiteral("/$n\" ]; then put ") + how +
           QLatin1Char(' ') + f + QStringLiteral("/$n\" ") + t + QStringLiteral("\" || @E73; fi; done || @E73; ");
}

// Whether folder variable `v` holds a launcher.
QString launchersIn(const char* v)
{
    return QStringLiteral("[ -n \"$(find \"$") + QLatin1String(v) +
           QStringLiteral("\" -maxdepth 1 -name '*.dockitem' 2>/dev/null | head -n 1)\" ]");
}

} // namespace

QString PlankBackend::minimalBody() const
{
    // The order is saved only with the first launchers moved: a backup that holds some already has the order of
    // the dock they came from. A launcher of a name the backup holds stays where it is (exit 74), never replaced.
    return prelude(m_dock) +
           gsNamedExits(QStringLiteral("if ") + launchersIn("L") +
                        QStringLiteral("; then mkdir -p \"$B\" || @E73; if ! ") + launchersIn("B") +
                        QStringLiteral("; then { gsettings get \"$S\" dock-items >\"$B/dock-items.tmp\" && mv -f "
                                       "\"$B/dock-items.tmp\" \"$B/dock-items\"; } || @E73; fi; "
                                       "for f in \"$L\"/*.dockitem; do [ -e \"$f\" ] || continue; "
                                       "[ -e \"$B/${f##*/}\" ] && continue; mv \"$f\" \"$B/\" || @E73; done; "
                                       "if ") +
                        launchersIn("L") + QStringLiteral("; then @E74; fi; settle; fi"));
}

QString PlankBackend::normalBody() const
{
    // The key is set before the moves and again after them: Plank takes its order from the key when it starts, and
    // writes one of its own while launchers come and go. A name pinned again meanwhile is kept as it is now; the
    // backup's copy is dropped only when it is the same file.
    return prelude(m_dock) +
           gsNamedExits(QStringLiteral("if ") + launchersIn("B") +
                        QStringLiteral("; then settle || @E76; mkdir -p \"$L\" || @E73; "
                                       "o=$(cat \"$B/dock-items\" 2>/dev/null); "
                                       "[ -z \"$o\" ] || gsettings set \"$S\" dock-items \"$o\" 2>/dev/null || o=; ") +
                        putBackLine(QStringLiteral("mv"), "B", "L") +
                        QStringLiteral("for f in \"$B\"/*.dockitem; do [ -e \"$f\" ] || continue; n=${f##*/}; "
                                       "if [ ! -e \"$L/$n\" ]; then put mv \"$f\" \"$L\" || @E73; "
                                       "elif cmp -s \"$f\" \"$L/$n\"; then rm -f \"$f\" || @E73; fi; done; if ") +
                        launchersIn("B") +
                        QStringLiteral("; then @E74; fi; settle; [ -z \"$o\" ] || gsettings set \"$S\" dock-items "
                                       "\"$o\"; rm -f \"$B/dock-items\"; echo restored; fi"));
}

QCoro::Task<DockReading> PlankBackend::read()
{
    const QString body =
        prelude(m_dock) + gsNamedExits(QStringLiteral(
                              "gsettings list-recursively \"$S\" || exit 70; "
                              "echo \"@launchers $(find \"$L\" -maxdepth 1 -name '*.dockitem' 2>/dev/null | wc -l)\"; "
                              "echo \"@backup $(find \"$B\" -maxdepth 1 -name '*.dockitem' 2>/dev/null | wc -l)\""));
    const QString line = gsGuardLine(m_dock) + body;
    const QString tag = QStringLiteral("plank-read");
    const CommandResult result = co_await runCommandForData(tag, line);
    DockReading reading;
    if (!result.ok) {
        reading.problem = stepOf(result).problem;
        co_return reading;
    }
    takeKeys(parseGsList(result.data), reading);
    int launchers = 0;
    int backup = 0;
    for (const QString& l : QString::fromUtf8(result.data).split(QLatin1Char('\n'))) {
        if (l.startsWith(QLatin1String("@launchers ")))
            launchers = l.mid(11).trimmed().toInt();
        else if (l.startsWith(QLatin1String("@backup ")))
            backup = l.mid(8).trimmed().toInt();
    }
    reading.mode = backup > 0 ? Mode::minimal : Mode::normal;
    reading.appCount = launchers + backup;
    co_return reading;
}

QString PlankBackend::minimalCommand() const { return gsGuardLine(m_dock) + minimalBody(); }

QString PlankBackend::normalCommand() const { return gsGuardLine(m_dock) + normalBody(); }

QCoro::Task<ModeSwitchEnd> PlankBackend::switchToMinimal(QDateTime)
{
    const QString tag = QStringLiteral("plank-min");
    const QString line = minimalCommand();
    const CommandResult result = co_await runCommand(tag, line);
    require(result);
    co_return ModeSwitchEnd{};
}

QCoro::Task<ModeSwitchEnd> PlankBackend::switchToNormal()
{
    const QString tag = QStringLiteral("plank-norm");
    const QString line = normalCommand();
    const CommandResult result = co_await runCommand(tag, line);
    require(result);
    co_return ModeSwitchEnd{.restored = result.out.contains(QLatin1String("restored")), .earlyFailure = {}};
}

QCoro::Task<> PlankBackend::resetToFactory()
{
    const QString tag = QStringLiteral("plank-factory");
    // The hidden launchers go only once Plank's settings are back to its defaults: a refused reset keeps Minimal
    // as it was.
    const QString body =
        prelude(m_dock) + gsNamedExits(QStringLiteral("dconf reset -f \"$P\" || @E72; "
                                                      "find \"$B\" -maxdepth 1 -name '*.dockitem' -delete 2>/dev/null; "
                                                      "rm -f \"$B/dock-items\""));
    const CommandResult result = co_await runGuarded(tag, body);
    require(result);
    const QString done = QStringLiteral("  ✅ Plank's settings back to its defaults");
    co_await ActivityLog::write(done);
}

QString PlankBackend::factoryResetQuestion() const
{
    return QStringLiteral("Puts every setting of Plank's dock back to Plank's defaults: icon size, zoom, hiding, "
                          "position and the order of its items. Apps hidden by Minimal mode are dropped from "
                          "Baylo's backup; Undo brings them back.");
}

QString PlankBackend::exportSnapshotCommand(const QString& path) const
{
    // Written beside the target and renamed over it: an export cut short leaves the old file whole. In Minimal
    // the backup's launchers and order are the dock's own.
    const QString body =
        prelude(m_dock) + QStringLiteral("d=") + shellQuote(path) + QStringLiteral("; ") +
        gsNamedExits(
            QStringLiteral("t=$(mktemp -d) || @E73; trap 'rm -rf \"$t\"' EXIT; "
                           "dconf dump \"$P\" >\"$t/settings.ini\" || @E73; mkdir \"$t/launchers\" || @E73; "
                           "for f in \"$L\"/*.dockitem \"$B\"/*.dockitem; do [ -e \"$f\" ] || continue; "
                           "cp \"$f\" \"$t/launchers/\" || @E73; done; if ") +
            launchersIn("B") +
            QStringLiteral("; then echo minimal >\"$t/mode\"; cat \"$B/dock-items\" >\"$t/order\" 2>/dev/null; "
                           "else echo normal >\"$t/mode\"; gsettings get \"$S\" dock-items >\"$t/order\" || @E73; fi; "
                           "echo ") +
            kKind +
            QStringLiteral(" >\"$t/kind\"; f=$(mktemp \"$d.XXXXXX\") || @E73; "
                           "if tar -cf \"$f\" -C \"$t\" kind mode order settings.ini launchers && mv -f \"$f\" \"$d\"; "
                           "then :; else rm -f \"$f\"; @E73; fi"));
    return gsGuardLine(m_dock) + body;
}

QString PlankBackend::checkSnapshotCommand(const QString& path) const
{
    return QStringLiteral("[ \"$(tar -xOf ") + shellQuote(path) + QStringLiteral(" kind 2>/dev/null)\" = ") + kKind +
           QStringLiteral(" ] && tar -tf ") + shellQuote(path) + QStringLiteral(" 2>/dev/null | grep -qx settings.ini");
}

QString PlankBackend::snapshotAppCountCommand(const QString& path) const
{
    return QStringLiteral("tar -tf ") + shellQuote(path) +
           QStringLiteral(" 2>/dev/null | grep -c '^launchers/.*\\.dockitem$' || echo 0");
}

QString PlankBackend::restoreBody(const QString& path) const
{
    // Everything is checked and unpacked before the first change, so that a file that cannot be brought back
    // leaves the dock as it was. The dock's launchers are then moved into the backup, as Minimal does, and dropped
    // only once the snapshot's are in place: a restore cut short is a Minimal that Normal undoes, where deleting
    // them first lost every launcher to a kill before the copies. In the backup a snapshot's launcher replaces
    // the one of its name at once, since Plank does not watch it.
    return prelude(m_dock) + QStringLiteral("p=") + shellQuote(path) + QStringLiteral("; ") +
           gsNamedExits(
               QStringLiteral("[ \"$(tar -xOf \"$p\" kind 2>/dev/null)\" = ") + kKind +
               QStringLiteral(
                   " ] || @E75; t=$(mktemp -d) || @E73; trap 'rm -rf \"$t\"' EXIT; "
                   "tar -xf \"$p\" -C \"$t\" kind mode order settings.ini launchers 2>/dev/null || @E75; "
                   "[ -f \"$t/settings.ini\" ] && [ -d \"$t/launchers\" ] || @E75; "
                   "settle || @E76; dconf reset -f \"$P\" || @E72; dconf load \"$P\" <\"$t/settings.ini\" || @E72; "
                   "mkdir -p \"$L\" \"$B\" || @E73; if ! ") +
               launchersIn("B") +
               QStringLiteral(
                   "; then { gsettings get \"$S\" dock-items >\"$B/dock-items.tmp\" && mv -f "
                   "\"$B/dock-items.tmp\" \"$B/dock-items\"; } || @E73; fi; "
                   "for f in \"$L\"/*.dockitem; do [ -e \"$f\" ] || continue; "
                   "if [ -e \"$B/${f##*/}\" ]; then rm -f \"$f\" || @E73; else mv \"$f\" \"$B/\" || @E73; fi; "
                   "done; settle; o=$(cat \"$t/order\" 2>/dev/null); T=$t/launchers; D=$L; "
                   "if [ \"$(cat \"$t/mode\" 2>/dev/null)\" = minimal ]; then "
                   "for f in \"$T\"/*.dockitem; do [ -e \"$f\" ] || continue; put cp \"$f\" \"$B\" || @E73; "
                   "done; for f in \"$B\"/*.dockitem; do [ -e \"$T/${f##*/}\" ] || rm -f \"$f\"; done; "
                   "cp \"$t/order\" \"$B/dock-items\" 2>/dev/null; else ") +
               putBackLine(QStringLiteral("cp"), "T", "D") +
               QStringLiteral(
                   "for f in \"$T\"/*.dockitem; do [ -e \"$f\" ] || continue; "
                   "[ -e \"$D/${f##*/}\" ] || put cp \"$f\" \"$D\" || @E73; done; "
                   "find \"$B\" -maxdepth 1 -name '*.dockitem' -delete; rm -f \"$B/dock-items\"; fi; settle; "
                   "[ -z \"$o\" ] || gsettings set \"$S\" dock-items \"$o\" 2>/dev/null; true"));
}

QString PlankBackend::restoreSnapshotCommand(const QString& path) const
{
    return gsGuardLine(m_dock) + restoreBody(path);
}

QString PlankBackend::loadCommand(const QString& snapshotPath, const TweakValues& values) const
{
    // Each part runs in a subshell of its own, so that its exit statuses become the load's LoadExit.
    QString line = QStringLiteral("( ") + gsGuardLine(m_dock) + QStringLiteral(") || exit 1; ");
    if (!snapshotPath.isEmpty())
        line += QStringLiteral("( ") + restoreBody(snapshotPath) + QStringLiteral(" ) || exit 1; ");
    const std::vector<GsWrite> writes = loadWrites(values);
    if (!writes.empty())
        line += QStringLiteral("( ") + gsWriteLine(m_dock, writes) + QStringLiteral(") || exit 2; ");
    line += QStringLiteral("( ") + (values.minimal() ? minimalBody() : normalBody()) +
            QStringLiteral(" ) >/dev/null || exit 2; exit 0");
    return line;
}

} // namespace baylo
