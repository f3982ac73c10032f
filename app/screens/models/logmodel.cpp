/*
 * Serves the activity log to a list view from a snapshot in m_lines. The log's change signal leads
 * to scheduleRefresh(), which queues one refresh() that replaces the snapshot and resets the
 * model. Copying and clearing work on ActivityLog itself, not on the snapshot.
 */
#include "app/screens/models/logmodel.h"

#include "app/runner/log.h"
#include "app/screens/models/homescreen.h"

#include <QTimer>

namespace baylo {

LogModel::LogModel(QObject* parent)
    : QAbstractListModel(parent)
{
    m_lines = ActivityLog::lines();
    connect(ActivityLog::notifier(), &LogSignals::changed, this, &LogModel::scheduleRefresh);
}

HomeScreen* LogModel::screen() const { return m_screen; }

void LogModel::setScreen(HomeScreen* screen)
{
    if (m_screen == screen)
        return;
    m_screen = screen;
    emit screenChanged();
}

void LogModel::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // A zero timer runs once control is back in the event loop; until then the flag swallows
    // further changes.
    QTimer::singleShot(0, this, &LogModel::refresh);
}

void LogModel::refresh()
{
    // Cleared before the log is read, so a change signalled during the reset queues another
    // refresh instead of being lost.
    m_refreshPending = false;
    const int before = count();
    beginResetModel();
    m_lines = ActivityLog::lines();
    endResetModel();
    if (count() != before)
        emit countChanged();
    emit rebuilt();
}

int LogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant LogModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= count())
        return {};
    // Turns the order round: with 3 lines, row 0 reads index 2 and row 2 reads index 0.
    return m_lines.at(count() - 1 - index.row());
}

QHash<int, QByteArray> LogModel::roleNames() const { return {{Qt::DisplayRole, "line"}}; }

void LogModel::copy() { copyLog(m_screen); }

void LogModel::clear() { clearLog(); }

QString logClipboardText() { return ActivityLog::lines().join(QLatin1Char('\n')); }

QCoro::Task<> copyLog(QPointer<HomeScreen> screen)
{
    if (!screen)
        co_return;
    const QString text = logClipboardText();
    auto put = screen->dialogs()->setClipboard(text);
    co_await put;
    // Checked again because the screen may have been destroyed while the clipboard call was
    // awaited.
    if (screen)
        screen->toasts()->show(QStringLiteral("Copied"));
}

QCoro::Task<> clearLog()
{
    auto cleared = ActivityLog::clear();
    co_await cleared;
}

} // namespace baylo
