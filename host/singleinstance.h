#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace baylo::host {

// One running Baylo per user: a second launch tells the first one and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name, QObject* parent = nullptr);

    // True when another instance is running and has been told about this launch.
    [[nodiscard]] bool notifyRunningInstance();
    // Starts listening; `onReopen` runs for every later launch.
    bool listen(std::function<void()> onReopen);

    [[nodiscard]] static QString defaultName();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace baylo::host
