#pragma once

#include "engine/services.h"

#include <QMap>

#include <memory>

namespace baylo::test {

// An in-memory preference store that can be told to fail every write.
class FakePreferences : public engine::KeyValuePreferences {
public:
    bool failing = false;
    QMap<QString, QString> values;
    int writes = 0;

    bool setString(const QString& key, const QString& value) override
    {
        ++writes;
        if (failing)
            return false;
        values.insert(key, value);
        return true;
    }
    QString string(const QString& key) const override { return values.value(key); }
};

// Registers a fresh FakePreferences for one test and puts the previous store back afterwards.
class ScopedPreferences {
public:
    ScopedPreferences()
        : m_previous(engine::Services::instance().preferences())
    {
        engine::Services::instance().setPreferences(m_fake);
    }
    ~ScopedPreferences() { engine::Services::instance().setPreferences(m_previous); }
    ScopedPreferences(const ScopedPreferences&) = delete;
    ScopedPreferences& operator=(const ScopedPreferences&) = delete;

    FakePreferences* operator->() const { return m_fake.get(); }
    FakePreferences& operator*() const { return *m_fake; }

private:
    std::shared_ptr<FakePreferences> m_fake = std::make_shared<FakePreferences>();
    std::shared_ptr<engine::KeyValuePreferences> m_previous;
};

} // namespace baylo::test
