#include "app/dock/dockkeys.h"

#include "app/dock/homestate.h"
#include "app/runner/text.h"

#include <cmath>
#include <cstring>

namespace baylo {

namespace {

QString choice(const QString& out, std::initializer_list<const char*> allowed)
{
    for (const char* a : allowed)
        if (out == QLatin1String(a))
            return out;
    return QString::fromLatin1(*allowed.begin());
}

bool isFlag(const DockKey& k, const char* flag) { return std::strcmp(k.flag, flag) == 0; }

} // namespace

const DockKey& dockKeyByWriter(const char* writerTag)
{
    for (const DockKey& k : kDockKeys)
        if (k.writerTag && std::strcmp(k.writerTag, writerTag) == 0)
            return k;
    qFatal("no Dock key is written under the tag %s", writerTag);
}

QString readCommand(const DockKey& k)
{
    return QStringLiteral("defaults read com.apple.dock ") + QLatin1String(k.key) +
           QStringLiteral(" 2>/dev/null||echo '") + QLatin1String(k.unsetEcho) + QLatin1Char('\'');
}

QVariant fieldValue(const DockKey& k, const QString& out)
{
    switch (k.rule) {
    case ReadRule::mode:
        return QVariant::fromValue(out == QLatin1String("1") ? Mode::minimal : Mode::normal);
    case ReadRule::isOne:
        return out == QLatin1String("1");
    case ReadRule::notZero:
        return out != QLatin1String("0");
    case ReadRule::number: {
        bool ok = false;
        const double v = out.toDouble(&ok);
        // "nan" and "inf" parse, but no Dock setting can hold them.
        return ok && std::isfinite(v) ? v : k.fallback;
    }
    case ReadRule::effect:
        return choice(out, {"genie", "scale", "suck"});
    case ReadRule::position:
        return choice(out, {"bottom", "left", "right"});
    }
    return {};
}

QVariant writtenValue(const DockKey& k, const QVariant& value)
{
    if (isFlag(k, "-int"))
        return roundHalfAway(value.toDouble());
    if (isFlag(k, "-float"))
        return roundHalfAway(value.toDouble(), k.writeDecimals);
    return value;
}

QString writeArgs(const DockKey& k, const QVariant& value)
{
    const QVariant v = writtenValue(k, value);
    QString text;
    if (isFlag(k, "-bool"))
        text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (isFlag(k, "-int"))
        text = QString::number(qint64(v.toDouble()));
    else if (isFlag(k, "-float"))
        text = numText(v.toDouble());
    else
        text = shellQuote(v.toString()); // the known choices stay as they are; anything else stays one word
    return QLatin1String(k.key) + QLatin1Char(' ') + QLatin1String(k.flag) + QLatin1Char(' ') + text;
}

Tweaks tweakValue(const DockKey& k, const QVariant& field)
{
    if (k.rule == ReadRule::mode)
        return modeText(field.value<Mode>()).toStdString();
    switch (field.typeId()) {
    case QMetaType::Bool:
        return field.toBool();
    case QMetaType::Double:
        if (k.snapDecimals == 0)
            return std::int64_t(roundHalfAway(field.toDouble()));
        if (k.snapDecimals > 0)
            return roundHalfAway(field.toDouble(), k.snapDecimals);
        return field.toDouble();
    default:
        return field.toString().toStdString();
    }
}

} // namespace baylo
