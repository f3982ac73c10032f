/*
 * Translates Baylo's settings to and from Dash to Dock's gsettings keys, and builds the shell
 * lines that read, switch, reset, snapshot and load this dock. kDashRows covers the single
 * settings, while a mode is nothing but the `show-favorites` key. A snapshot is a tar file with
 * the members `kind`, `settings.ini` and `favorites`; the export, check, count and restore lines
 * all rely on those names, so they must change together. The snapshot and load methods only return
 * text for the caller to run, while the read, the switches and the factory reset run their
 * commands themselves.
 */
#include "app/dock/dashtodockbackend.h"

#include "app/runner/log.h"
#include "app/storage/text.h"

#include <algorithm>
#include <cmath>

namespace baylo {

namespace {

// Goes into the shell lines unquoted, so it must stay one plain word. It is also stored in each
// snapshot: with another text here, existing snapshots would fail both the check and the restore.
const QString kKind = QStringLiteral("dash-to-dock");

const QString kPositions[] = {QStringLiteral("LEFT"), QStringLiteral("BOTTOM"), QStringLiteral("RIGHT")};

// Running indicators are not mapped: `show-running` hides the running apps themselves, which in Minimal (favorites
// hidden) would leave the dock empty.
const GsRow kDashRows[] = {
    {.setting = DockSetting::size,
     .needs = {"dash-max-icon-size"},
     .resets = {"dash-max-icon-size"},
     .toDock = [](const QVariant& v, const DockSettings&) -> std::vector<GsWrite> {
         // Rounds first, then clamps: 47.6 is written as 48, and 200 as 128.
         return {{QStringLiteral("dash-max-icon-size"), gvInt(std::clamp(int(std::lround(v.toDouble())), 16, 128))}};
     },
     .fromDock = [](const std::map<QString, QString>& k) -> QVariant {
         const auto size = gsNumber(k, "dash-max-icon-size");
         return size ? QVariant(*size) : QVariant();
     }},
    // A dock at the top has no place among Baylo's positions: left out of the reading.
    {.setting = DockSetting::pos,
     .needs = {"dock-position"},
     .resets = {"dock-position"},
     .toDock = [](const QVariant& v, const DockSettings&) -> std::vector<GsWrite> {
         return {{QStringLiteral("dock-position"), gvString(v.toString().toUpper())}};
     },
     .fromDock = [](const std::map<QString, QString>& k) -> QVariant {
         const auto pos = gsText(k, "dock-position");
         if (!pos || std::find(std::begin(kPositions), std::end(kPositions), *pos) == std::end(kPositions))
             return {};
         return pos->toLower();
     }},
    // The Mac's autohide is a dock that hides whatever the windows do: not fixed, hiding, without intellihide
    // (which shows it while no window overlaps).
    {.setting = DockSetting::autohideOn,
     .needs = {"dock-fixed", "autohide", "intellihide"},
     .resets = {"dock-fixed", "autohide", "intellihide"},
     .toDock = [](const QVariant& v, const DockSettings&) -> std::vector<GsWrite> {
         // Off needs only this key: a fixed dock reads back as false whatever the other two hold,
         // so they keep their values.
         if (!v.toBool())
             return {{QStringLiteral("dock-fixed"), gvBool(true)}};
         return {{QStringLiteral("dock-fixed"), gvBool(false)},
                 {QStringLiteral("autohide"), gvBool(true)},
                 {QStringLiteral("intellihide"), gvBool(false)}};
     },
     .fromDock = [](const std::map<QString, QString>& k) -> QVariant {
         const QVariant fixed = gsBool(k, "dock-fixed");
         const QVariant autohide = gsBool(k, "autohide");
         const QVariant intellihide = gsBool(k, "intellihide");
         // Without all three keys there is no answer, rather than a false that would pass for a
         // real setting.
         if (!fixed.isValid() || !autohide.isValid() || !intellihide.isValid())
             return {};
         return !fixed.toBool() && autohide.toBool() && !intellihide.toBool();
     }},
    {.setting = DockSetting::ahDelay,
     .needs = {"show-delay"},
     .resets = {"show-delay"},
     .toDock = [](const QVariant& v, const DockSettings&) -> std::vector<GsWrite> {
         return {{QStringLiteral("show-delay"), gvDouble(std::max(0.0, v.toDouble()))}};
     },
     .fromDock = [](const std::map<QString, QString>& k) -> QVariant {
         const auto delay = gsNumber(k, "show-delay");
         return delay ? QVariant(*delay) : QVariant();
     }},
    {.setting = DockSetting::ahSpeed,
     .needs = {"animation-time"},
     .resets = {"animation-time"},
     .toDock = [](const QVariant& v, const DockSettings&) -> std::vector<GsWrite> {
         return {{QStringLiteral("animation-time"), gvDouble(std::max(0.0, v.toDouble()))}};
     },
     .fromDock = [](const std::map<QString, QString>& k) -> QVariant {
         const auto time = gsNumber(k, "animation-time");
         return time ? QVariant(*time) : QVariant();
     }},
};

// The favorites live outside the extension's dconf path. That is why the factory reset leaves them
// alone, and why a snapshot has to store them beside the dump.
const QString kFavoritesSchema = QStringLiteral("org.gnome.shell");

GsDock dashDock()
{
    return {.schema = QStringLiteral("org.gnome.shell.extensions.dash-to-dock"),
            .dconfPath = QStringLiteral("/org/gnome/shell/extensions/dash-to-dock/"),
            .relocatable = false,
            .process = QStringLiteral("gnome-shell"),
            .busName = {},
            .extraSchemas = {kFavoritesSchema}};
}

// $S the schema argument, $P the dconf path.
QString prelude(const GsDock& dock)
{
    return QStringLiteral("S=") + dock.schemaArg() + QStringLiteral("; P=") + shellWord(dock.dconfPath) +
           QStringLiteral("; ");
}

} // namespace

DashToDockBackend::DashToDockBackend()
    : GsettingsBackend(dashDock(), kDashRows)
{
}

QCoro::Task<DockReading> DashToDockBackend::read()
{
    // The favorites travel in the same output, marked by a prefix to tell them from the listed
    // keys. The echo succeeds even if the inner `gsettings get` fails, so only the first listing
    // can end the read with 70.
    const QString body =
        prelude(m_dock) + QStringLiteral("gsettings list-recursively \"$S\" || exit 70; "
                                         "echo \"@favorites $(gsettings get org.gnome.shell favorite-apps)\"");
    const QString line = gsGuardLine(m_dock) + body;
    const QString tag = QStringLiteral("d2d-read");
    const CommandResult result = co_await runCommandForData(tag, line);
    DockReading reading;
    if (!result.ok) {
        reading.problem = stepOf(result).problem;
        co_return reading;
    }
    const std::map<QString, QString> keys = parseGsList(result.data);
    takeKeys(keys, reading);
    const QVariant favoritesShown = gsBool(keys, "show-favorites");
    // Only a valid false means Minimal; without a usable key the dock counts as Normal.
    reading.mode = favoritesShown.isValid() && !favoritesShown.toBool() ? Mode::minimal : Mode::normal;
    for (const QString& l : QString::fromUtf8(result.data).split(QLatin1Char('\n'))) {
        if (!l.startsWith(QLatin1String("@favorites ")))
            continue;
        // 11 is the length of "@favorites " with its space. A list that cannot be parsed counts as
        // no apps.
        const auto favorites = gvToStrings(l.mid(11));
        reading.appCount = favorites ? int(favorites->size()) : 0;
    }
    co_return reading;
}

QString DashToDockBackend::modeBody(Mode mode) const
{
    return gsWriteLine(m_dock, {{QStringLiteral("show-favorites"), gvBool(mode == Mode::normal)}});
}

// The date is ignored: hiding the favorites leaves their list in place, so there is no backup that
// could be out of date.
QCoro::Task<ModeSwitchEnd> DashToDockBackend::switchToMinimal(QDateTime)
{
    const QString tag = QStringLiteral("d2d-min");
    const CommandResult result = co_await runGuarded(tag, modeBody(Mode::minimal));
    require(result);
    co_return ModeSwitchEnd{};
}

QCoro::Task<ModeSwitchEnd> DashToDockBackend::switchToNormal()
{
    const QString tag = QStringLiteral("d2d-norm");
    const CommandResult result = co_await runGuarded(tag, modeBody(Mode::normal));
    require(result);
    co_return ModeSwitchEnd{.restored = true, .earlyFailure = {}};
}

QCoro::Task<> DashToDockBackend::resetToFactory()
{
    const QString tag = QStringLiteral("d2d-factory");
    const QString body = prelude(m_dock) + gsNamedExits(QStringLiteral("dconf reset -f \"$P\" || @E72"));
    const CommandResult result = co_await runGuarded(tag, body);
    require(result);
    const QString done = QStringLiteral("  ✅ Dash to Dock's settings back to its defaults");
    co_await ActivityLog::write(done);
}

QString DashToDockBackend::factoryResetQuestion() const
{
    return QStringLiteral("Puts every setting of Dash to Dock back to the extension's defaults. Your favorite apps "
                          "stay as they are.");
}

// Gathers the three members in a temporary directory, which the trap removes on exit. The dump's
// group names are relative to $P, which restoreBody() has to undo. The archive is first written as
// "$d.XXXXXX", in the target's own directory, so that `mv` is a plain rename within one file
// system. The trap does not cover that file, so the else branch deletes it when tar or mv fails.
QString DashToDockBackend::exportSnapshotCommand(const QString& path) const
{
    // Written beside the target and renamed over it: an export cut short leaves the old file whole.
    const QString body =
        prelude(m_dock) + QStringLiteral("d=") + shellQuote(path) + QStringLiteral("; ") +
        gsNamedExits(QStringLiteral("t=$(mktemp -d) || @E73; trap 'rm -rf \"$t\"' EXIT; "
                                    "dconf dump \"$P\" >\"$t/settings.ini\" || @E73; "
                                    "gsettings get org.gnome.shell favorite-apps >\"$t/favorites\" || @E73; echo ") +
                     kKind +
                     QStringLiteral(" >\"$t/kind\"; f=$(mktemp \"$d.XXXXXX\") || @E73; "
                                    "if tar -cf \"$f\" -C \"$t\" kind settings.ini favorites && mv -f \"$f\" \"$d\"; "
                                    "then :; else rm -f \"$f\"; @E73; fi"));
    return gsGuardLine(m_dock) + body;
}

QString DashToDockBackend::checkSnapshotCommand(const QString& path) const
{
    // A file that tar cannot read yields an empty kind and fails the first test. With -x the
    // listed name must be exactly `favorites`, not merely contain it.
    return QStringLiteral("[ \"$(tar -xOf ") + shellQuote(path) + QStringLiteral(" kind 2>/dev/null)\" = ") + kKind +
           QStringLiteral(" ] && tar -tf ") + shellQuote(path) + QStringLiteral(" 2>/dev/null | grep -qx favorites");
}

QString DashToDockBackend::snapshotAppCountCommand(const QString& path) const
{
    // Counts the quoted strings, one per line: ['a.desktop', 'b.desktop'] prints 2, and an empty
    // list or a missing member prints 0.
    return QStringLiteral("tar -xOf ") + shellQuote(path) +
           QStringLiteral(" favorites 2>/dev/null | grep -o \"'[^']*'\" | wc -l");
}

// Builds one ini file for `dconf load /`. The favorites' group comes first, then [$g], the
// extension's path without its outer slashes. Defaults for keys the snapshot lacks follow
// directly, while that group is still open. In the dump, sed drops the `[/]` header so that its
// keys join [$g], and turns `[x]` into `[$g/x]`. Defaults get an explicit type: for a range of `i
// 16 128`, a default of 48 is written as `@i 48`, while one already starting with @ is kept. Names
// ending in a slash are directories and are skipped. Reading the favorites back at the end
// confirms the load.
QString DashToDockBackend::restoreBody(const QString& path) const
{
    // One `dconf load` makes the whole change, favorites and all: dconf takes it or refuses it whole, where a
    // reset and a load after the favorites left them changed, or every key reset, when dconf refused a later
    // step. A key set now that the snapshot lacks is written with its schema default (read through the memory
    // backend, typed as the schema says) since a load cannot reset; a key no schema knows is left as it is.
    // The favorites' text is checked first, through the memory backend, so that a bad one is a bad snapshot.
    return prelude(m_dock) + QStringLiteral("p=") + shellQuote(path) + QStringLiteral("; ") +
           gsNamedExits(
               QStringLiteral("[ \"$(tar -xOf \"$p\" kind 2>/dev/null)\" = ") + kKind +
               QStringLiteral(
                   " ] || @E75; t=$(mktemp -d) || @E73; trap 'rm -rf \"$t\"' EXIT; "
                   "tar -xf \"$p\" -C \"$t\" kind settings.ini favorites 2>/dev/null || @E75; "
                   "v=$(cat \"$t/favorites\"); [ -n \"$v\" ] || @E75; "
                   "GSETTINGS_BACKEND=memory gsettings set org.gnome.shell favorite-apps \"$v\" 2>/dev/null || @E75; "
                   "g=${P#/}; g=${g%/}; "
                   "{ printf '[org/gnome/shell]\\nfavorite-apps=%s\\n\\n[%s]\\n' \"$v\" \"$g\" && "
                   "dconf list \"$P\" | grep -v '/$' | while IFS= read -r k; do "
                   "grep -q \"^$k=\" \"$t/settings.ini\" && continue; "
                   "r=$(gsettings range \"$S\" \"$k\" 2>/dev/null | head -n 1); case \"$r\" in enum) y=s;; "
                   "flags) y=as;; 'type '*) y=${r#type };; 'range '*) y=${r#range }; y=${y%% *};; *) continue;; esac; "
                   "d=$(GSETTINGS_BACKEND=memory gsettings get \"$S\" \"$k\" 2>/dev/null) || continue; "
                   "case \"$d\" in @*) ;; *) d=\"@$y $d\";; esac; printf '%s=%s\\n' \"$k\" \"$d\"; done && "
                   "sed -e '/^\\[\\/\\]$/d' -e \"s|^\\[\\(.*\\)\\]$|[$g/\\1]|\" \"$t/settings.ini\"; } >\"$t/all.ini\" "
                   "|| @E73; dconf load / <\"$t/all.ini\" || @E72; "
                   "[ \"$(gsettings get org.gnome.shell favorite-apps)\" = \"$v\" ] || @E72"));
}

QString DashToDockBackend::restoreSnapshotCommand(const QString& path) const
{
    // The guard is added here and not in restoreBody(), because loadCommand() runs it once for all
    // its parts.
    return gsGuardLine(m_dock) + restoreBody(path);
}

// The order matters: the restore replaces the dock's whole state, so the preset's settings and
// mode must come after it to take effect. A failure up to the end of the restore exits with 1, a
// later one, when the dock may be partly changed, with 2.
QString DashToDockBackend::loadCommand(const QString& snapshotPath, const TweakValues& values) const
{
    // Each part runs in a subshell of its own, so that its exit statuses become the load's LoadExit.
    QString line = QStringLiteral("( ") + gsGuardLine(m_dock) + QStringLiteral(") || exit 1; ");
    if (!snapshotPath.isEmpty())
        line += QStringLiteral("( ") + restoreBody(snapshotPath) + QStringLiteral(" ) || exit 1; ");
    const std::vector<GsWrite> writes = loadWrites(values);
    if (!writes.empty())
        line += QStringLiteral("( ") + gsWriteLine(m_dock, writes) + QStringLiteral(") || exit 2; ");
    // Written for both modes, since the restored snapshot, or the dock as it stood, may hold the
    // other value of `show-favorites`.
    line += QStringLiteral("( ") + modeBody(values.minimal() ? Mode::minimal : Mode::normal) +
            QStringLiteral(") >/dev/null || exit 2; exit 0");
    return line;
}

} // namespace baylo
