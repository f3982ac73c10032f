#pragma once

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace baylo {

class HomeScreen;

// The log pane's rows: a copy of ActivityLog::lines() taken when the log changes (one refresh per turn of the
// event loop, however many lines arrived), so the list view builds only the rows it shows. Row 0 is the
// newest entry: the pane lays its rows out from the bottom up, so it opens on the newest without first
// building the oldest.
class LogModel : public QAbstractListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(LogLines)
    Q_PROPERTY(HomeScreen* screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit LogModel(QObject* parent = nullptr);

    [[nodiscard]] HomeScreen* screen() const;
    void setScreen(HomeScreen* screen);
    [[nodiscard]] int count() const { return int(m_lines.size()); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The whole log on the clipboard, then the toast "Copied".
    Q_INVOKABLE void copy();
    // Empties the log and its file; no confirmation.
    Q_INVOKABLE void clear();

signals:
    void screenChanged();
    void countChanged();
    // The rows were taken again from the log; the pane brings the newest into view.
    void rebuilt();

private:
    void scheduleRefresh();
    void refresh();

    QPointer<HomeScreen> m_screen;
    QStringList m_lines;
    bool m_refreshPending = false;
};

// What Copy puts on the clipboard: every entry, joined by line breaks.
[[nodiscard]] QString logClipboardText();

// Copy and Clear as operations; both keep going if the screen is gone, but then touch nothing of it.
QCoro::Task<> copyLog(QPointer<HomeScreen> screen);
QCoro::Task<> clearLog();

} // namespace baylo
