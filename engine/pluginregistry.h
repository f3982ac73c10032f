#pragma once

#include "engine/messenger.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace baylo::engine {

// What one plug-in gets from the engine when it registers: its name and the messenger.
class PluginRegistrar {
public:
    PluginRegistrar(QString name, BinaryMessenger* messenger)
        : m_name(std::move(name))
        , m_messenger(messenger)
    {
    }

    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] BinaryMessenger* messenger() const { return m_messenger; }

private:
    QString m_name;
    QPointer<BinaryMessenger> m_messenger;
};

// Hands out one registrar per plug-in name and remembers the order in which plug-ins asked.
class PluginRegistry {
public:
    explicit PluginRegistry(BinaryMessenger* messenger)
        : m_messenger(messenger)
    {
    }

    [[nodiscard]] PluginRegistrar& registrarForPlugin(const QString& name);
    [[nodiscard]] bool hasPlugin(const QString& name) const { return m_registrars.contains(name); }
    [[nodiscard]] const QStringList& registeredPlugins() const { return m_order; }

private:
    QPointer<BinaryMessenger> m_messenger;
    std::map<QString, std::unique_ptr<PluginRegistrar>> m_registrars;
    QStringList m_order;
};

} // namespace baylo::engine
