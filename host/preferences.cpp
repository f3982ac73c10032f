/*
 * Stores and reads strings through a QSettings made for each call, so the application's names must
 * be set first.
 */
#include "host/preferences.h"

#include <QSettings>

namespace baylo::host {

bool SettingsPreferences::setString(const QString& key, const QString& value)
{
    QSettings settings;
    settings.setValue(key, value);
    // Forces the write now, so that status can report its failure.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString SettingsPreferences::string(const QString& key) const
{
    const QSettings settings;
    return settings.value(key).toString();
}

} // namespace baylo::host
