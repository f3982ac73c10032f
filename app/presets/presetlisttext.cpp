#include "app/presets/presetlisttext.h"

#include <QDateTime>
#include <QRegularExpression>

namespace baylo {

QString presetListDate(const QString& date)
{
    // Qt rounds a fraction finer than milliseconds, so 23:59:59.9996 would show as the next minute (or
    // year): cut it to milliseconds first.
    static const QRegularExpression finerThanMs(QStringLiteral("(T\\d{2}:\\d{2}:\\d{2}\\.\\d{3})\\d+"));
    QString text = date;
    text.replace(finerThanMs, QStringLiteral("\\1"));
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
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
    return QString::number(appCount) + QStringLiteral(" apps  ·  ") + presetListDate(date);
}

} // namespace baylo
