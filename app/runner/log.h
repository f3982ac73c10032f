#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

namespace baylo {

// Tells the screens that ActivityLog::lines() changed; the pane decides when to redraw.
class LogSignals : public QObject {
    Q_OBJECT
signals:
    void changed();
};

// The activity log: the last 400 lines in memory, every line appended to /tmp/baylo.log.
// Process-wide, static members only. A file at that path that another user owns says nothing of ours: the log
// then moves to a path of this user's own ($TMPDIR, $XDG_RUNTIME_DIR when private, else ~/.cache/Baylo) and
// says so once. When the file cannot be used (not a private regular file of ours,
// a failed write) it says so once, in the log and on standard error, and goes on in memory alone.
class ActivityLog {
public:
    static constexpr int kMaxLines = 400;

    [[nodiscard]] static const QStringList& lines();

    // Adds "[HH:MM:SS.mmm] message" to memory at once, then appends it to the file. Control characters in
    // the message are written escaped (\n, \x1b…), so one call is always one line.
    static QCoro::Task<> write(QString message);
    // Appends the file's last 400 non-empty lines to memory, keeping the last 400.
    static QCoro::Task<> load();
    // Replaces memory by the file's last 400 lines: other programs of this user write to it too. Nothing
    // changes while the log keeps to memory or the file cannot be read.
    static QCoro::Task<> reload();
    // Empties memory and the file.
    static QCoro::Task<> clear();

    [[nodiscard]] static LogSignals* notifier();

    // The log file: /tmp/baylo.log; tests point it elsewhere (the program's test build where BAYLO_LOG_FILE
    // says).
    [[nodiscard]] static QString filePath();
    static void setFilePath(const QString& path);
    // Drops the in-memory lines without touching the file (tests start from a clean slate).
    static void resetMemory();

    // The stamped form of a message at the current local time.
    [[nodiscard]] static QString stamp(const QString& message);
};

} // namespace baylo
