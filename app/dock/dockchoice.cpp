#include "app/dock/dockchoice.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace baylo {

namespace {

DockChoice& choice()
{
    static DockChoice chosen{DockKind::mac, {}};
    return chosen;
}

QString knownIds()
{
    QStringList ids;
    for (const DockKindInfo& info : dockKinds())
        ids.append(QString::fromLatin1(info.id));
    return ids.join(QLatin1Char('|'));
}

} // namespace

QString noDockFoundText()
{
    return QStringLiteral("No dock Baylo manages is running here. Baylo works with the Mac's Dock, Plank and Dash to "
                          "Dock (Ubuntu Dock): start one, or choose one with --dock ") +
           knownIds() + QStringLiteral(" or BAYLO_DOCK.");
}

QString dockDetectionCommand()
{
    return QStringLiteral(
        // Without a bus address dbus-send would start a bus of its own through X11: only an existing bus is asked.
        "n=; if [ -n \"$DBUS_SESSION_BUS_ADDRESS\" ] || [ -S \"$XDG_RUNTIME_DIR/bus\" ]; then "
        "n=$(dbus-send --session --reply-timeout=3000 --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
        "org.freedesktop.DBus.ListNames 2>/dev/null); fi; "
        "case $n in *'\"net.launchpad.plank\"'*) echo plank; exit 0;; esac; "
        "case $n in *'\"org.gnome.Shell\"'*) gsettings get org.gnome.shell enabled-extensions 2>/dev/null | "
        "grep -qE 'dash-to-dock@micxgx\\.gmail\\.com|ubuntu-dock@ubuntu\\.com' && { echo dash-to-dock; exit 0; };; "
        "esac; "
        "command -v docksim-view >/dev/null 2>&1 && echo mac; exit 0");
}

DockChoice dockChoiceFromDetection(const QString& out)
{
    if (const auto kind = dockKindFromId(out.trimmed()))
        return {kind, {}};
    return {std::nullopt, noDockFoundText()};
}

DockChoice chooseDock()
{
    const QString wanted = qEnvironmentVariable("BAYLO_DOCK").trimmed();
    if (!wanted.isEmpty()) {
        if (const auto kind = dockKindFromId(wanted.toLower()))
            return {kind, {}};
        return {std::nullopt, QStringLiteral("BAYLO_DOCK (or --dock) names no dock Baylo manages: “") + wanted +
                                  QStringLiteral("”. Choose ") + knownIds() + QLatin1Char('.')};
    }
#ifdef __APPLE__
    return {DockKind::mac, {}};
#else
    // Without a session bus nothing but the stand-in can be found, and that needs no process: the command line's
    // start stays as quick as it was.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool bus = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") ||
                     (!runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists());
    if (!bus)
        return dockChoiceFromDetection(QStandardPaths::findExecutable(QStringLiteral("docksim-view")).isEmpty()
                                           ? QString()
                                           : QStringLiteral("mac"));
    QProcess detect;
    detect.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), dockDetectionCommand()});
    // A bus that does not answer must not hold the start for long: dbus-send gives up after three seconds.
    if (!detect.waitForFinished(10000)) {
        detect.kill();
        detect.waitForFinished();
    }
    return dockChoiceFromDetection(QString::fromUtf8(detect.readAllStandardOutput()));
#endif
}

const DockChoice& chosenDock() { return choice(); }

void setChosenDock(DockChoice chosen) { choice() = std::move(chosen); }

} // namespace baylo
