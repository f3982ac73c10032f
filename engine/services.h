#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace baylo::engine {

// The key-value preference store of the platform (QSettings in the host, a fake in tests).
class KeyValuePreferences {
public:
    virtual ~KeyValuePreferences() = default;
    // Returns false when the store could not save the value.
    [[nodiscard]] virtual bool setString(const QString& key, const QString& value) = 0;
};

// Where the app library finds the platform services the host registered. The host registers each
// service under its plug-in's name before the app library starts; a missing service reads as null.
class Services {
public:
    static Services& instance();

    void setPreferences(std::shared_ptr<KeyValuePreferences> prefs) { m_prefs = std::move(prefs); }
    [[nodiscard]] std::shared_ptr<KeyValuePreferences> preferences() const { return m_prefs; }

private:
    std::shared_ptr<KeyValuePreferences> m_prefs;
};

} // namespace baylo::engine
