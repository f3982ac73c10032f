#pragma once

#include "tests/support/temphome.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <optional>

namespace baylo::test {

// One command line run to its end through /bin/bash -c, outputs untouched.
struct BashRun {
    int exitCode = -1; // -1 when bash could not start, crashed or ran past its limit
    QString out;
    QString err;
    [[nodiscard]] bool ok() const { return exitCode == 0; }
};
[[nodiscard]] BashRun bash(const QString& commandLine, std::chrono::milliseconds limit = std::chrono::seconds(30));

// Empty when the installed Dock stand-ins carry the build id of this tree; otherwise what differs
// and how to fix it. Checked once per test binary.
[[nodiscard]] QString docksimInstallProblem();

// A temporary HOME with its own Dock: the supervisor is started for this HOME (and only this one)
// and the constructor returns once the Dock runs and has written its state. Destruction stops this
// supervisor and its Dock; Docks of other HOMEs are never touched. Throws std::runtime_error
// with the reason when the stand-ins are missing, stale, or the Dock does not come up.
class DockSimHome : public TempHome {
public:
    explicit DockSimHome(const QString& dirName = QString());
    ~DockSimHome();

    [[nodiscard]] QString preferencesFile() const
    {
        return file(QStringLiteral("Library/Preferences/com.apple.dock.plist"));
    }
    [[nodiscard]] QString stateFile() const
    {
        return file(QStringLiteral("Library/Application Support/docksim/state.json"));
    }

    // The Dock's state file as it is now: pid, revision, domain, staticOnly, settings, tiles,
    // running. Empty when there is none yet.
    [[nodiscard]] QJsonObject state() const;

    // Whether `pid` is a live process named exactly Dock (a stopped one counts).
    [[nodiscard]] static bool isDock(qint64 pid);
    // The state letter of process `pid` as the kernel shows it ('R', 'S', 'T' for stopped, …), or 0.
    [[nodiscard]] static char processState(qint64 pid);
    // A line ending in `killall Dock` that failed only because this HOME's Dock `before` had been
    // killed from outside meanwhile and no Dock
    // ran at that moment; the line's own work is then done and a new Dock comes up anyway.
    [[nodiscard]] static bool killallMissedKilledDock(const BashRun& run, qint64 before);

    // The pid of this HOME's Dock when it runs and has written its state, else 0.
    [[nodiscard]] qint64 dockPid() const;
    // Waits until this HOME's Dock runs with its state written; its pid, or 0 after `limit`.
    qint64 waitForDock(std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    // Waits until a Dock other than `previousPid` runs here (the supervisor's restart after a
    // kill); its pid, or 0 after `limit`.
    qint64 waitForNewDock(qint64 previousPid, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    // Waits until the state of a running Dock satisfies `accept`; that state, or empty after `limit`.
    QJsonObject waitForState(const std::function<bool(const QJsonObject&)>& accept,
                             std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

    // Replaces the list of running apps (bundle identifiers) and waits until the Dock shows it;
    // false when it did not within `limit`.
    bool setRunningApps(const QStringList& bundleIds, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

    // The domain as the preferences daemon holds it, `defaults export com.apple.dock -`; empty when there is
    // none.
    [[nodiscard]] QByteArray exported() const;
    // The persistent-apps and persistent-others arrays of exported(), as its XML spells them but without the
    // tiles' GUIDs (the Dock gives them): two tile sections are the same when these are byte-equal.
    [[nodiscard]] QByteArray tiles() const;

    // `defaults read DOMAIN KEY`, trimmed; nothing when it fails (key or domain not set).
    [[nodiscard]] std::optional<QString> read(const QString& key,
                                              const QString& domain = QStringLiteral("com.apple.dock")) const;
    // The type `defaults read-type DOMAIN KEY` names ("boolean", "integer", …); nothing when it fails.
    [[nodiscard]] std::optional<QString> readType(const QString& key,
                                                  const QString& domain = QStringLiteral("com.apple.dock")) const;
    // `defaults write DOMAIN KEY TYPE VALUE`, e.g. write("tilesize", "-int", "64"); true on exit 0.
    bool write(const QString& key, const QString& type, const QString& value,
               const QString& domain = QStringLiteral("com.apple.dock")) const;

private:
    bool m_started = false;
};

// An XML property list without its tiles' GUIDs: ids are the Dock's own, given to every tile that comes
// without one as the Dock starts and written back a moment later.
[[nodiscard]] QByteArray withoutTileIds(const QByteArray& xml);

// `key`'s value in the XML of a property-list dictionary, from its <key> element to the end of the value
// (nested arrays and dictionaries included); empty when the key is not there.
[[nodiscard]] QByteArray xmlValueOf(const QByteArray& xml, const QByteArray& key);

// While this lives, `tool` on PATH is a bash script with `body`, for this process and the children it
// starts from now on; $REAL in the body is the tool it stands in front of.
class ToolShim {
public:
    ToolShim(const QString& tool, const QString& body);
    ~ToolShim();
    ToolShim(const ToolShim&) = delete;
    ToolShim& operator=(const ToolShim&) = delete;

private:
    QTemporaryDir m_bin;
    QByteArray m_oldPath;
};

// While this lives, `defaults VERB …` takes `delay` longer (a ToolShim): a read answers late with what it
// found at once; any other verb waits before it acts.
class SlowDefaults {
public:
    SlowDefaults(const QString& verb, std::chrono::milliseconds delay);

private:
    ToolShim m_shim;
};

} // namespace baylo::test
