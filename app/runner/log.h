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
// Process-wide, static members only. Never reports a failure.
class ActivityLog {
public:
    static constexpr int kMaxLines = 400;

    [[nodiscard]] static const QStringList& lines();

    // Adds "[HH:MM:SS.mmm] message" to memory at once, then appends it to the file.
    static QCoro::Task<> write(QString message);
    // Appends the file's non-empty lines to memory, keeping the last 400.
    static QCoro::Task<> load();
    // Empties memory and the file.
    static QCoro::Task<> clear();

    [[nodiscard]] static LogSignals* notifier();

    // The log file. Defaults to BAYLO_LOG_FILE when set, else /tmp/baylo.log; tests point it elsewhere.
    [[nodiscard]] static QString filePath();
    static void setFilePath(const QString& path);
    // Drops the in-memory lines without touching the file (tests start from a clean slate).
    static void resetMemory();

    // The stamped form of a message at the current local time.
    [[nodiscard]] static QString stamp(const QString& message);
};

} // namespace baylo
