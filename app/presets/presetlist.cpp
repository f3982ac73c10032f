/*
 * Builds the line under a preset's name from the app count and the stored ISO date, turned into
 * local time; a date that does not parse is shown as it was stored.
 */
#include "app/presets/presetlist.h"

#include <QDateTime>

namespace baylo {

QString _fmt(const QString& date)
{
    const QDateTime parsed = QDateTime::fromString(date, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return date;
    const QDateTime local = parsed.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return QStringLiteral("%1/%2/%3  %4:%5")
        .arg(d.day())
        .arg(d.month())
        .arg(d.year())
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

QString presetSubtitle(int appCount, const QString& date)
{
    return QString::number(appCount) + QStringLiteral(" apps  ·  ") + _fmt(date);
}

} // namespace baylo
