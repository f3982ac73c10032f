/*
 * Turns a preset's JSON tweaks into typed Dock settings, and those settings into the shell line
 * that loads the preset. readTweaks() walks the key table and overwrites the defaults of a
 * TweakValues; settingWriteCommands() walks the same table to build the writes, and loadCommand()
 * puts them between the import and the restart. A value that cannot be used throws TweakTypeError
 * while the line is still being built, so before any of it runs.
 */
#include "app/dock/tweaks.h"

#include "app/dock/dockcommands.h"
#include "app/storage/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace baylo {

namespace {

// A missing key, a null and a tweaks value that is no object all give nullptr, which leaves the
// caller's default in place. The pointer refers into `tweaks` and must not outlive it.
const nlohmann::ordered_json* present(const Tweaks& tweaks, const char* key)
{
    if (!tweaks.is_object())
        return nullptr;
    const auto it = tweaks.find(key);
    if (it == tweaks.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongKind(const char* key, const char* expected, const nlohmann::ordered_json& value)
{
    throw TweakTypeError(std::string("tweak \"") + key + "\" must be " + expected + ", not " + value.type_name());
}

// Takes no WrongKind: a flag stored as 1 or "true" is passed over and the field keeps its default,
// even when a load is strict about numbers and texts.
void readFlag(const Tweaks& tweaks, const char* key, bool& field)
{
    if (const auto* value = present(tweaks, key); value && value->is_boolean())
        field = value->get<bool>();
}

void readReal(const Tweaks& tweaks, const char* key, double& field, WrongKind onWrongKind)
{
    const auto* value = present(tweaks, key);
    if (!value)
        return;
    if (value->is_number())
        field = value->get<double>();
    else if (onWrongKind == WrongKind::Fail)
        wrongKind(key, "a number", *value);
}

void readText(const Tweaks& tweaks, const char* key, QString& field, WrongKind onWrongKind)
{
    const auto* value = present(tweaks, key);
    if (!value)
        return;
    if (value->is_string())
        field = QString::fromStdString(value->get_ref<const std::string&>());
    else if (onWrongKind == WrongKind::Fail)
        wrongKind(key, "a text", *value);
}

QString flagText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

QString wholeText(const char* key, double value)
{
    // Cuts toward zero: 48.9 becomes 48 and -0.5 becomes 0. NaN and infinity fail the isfinite
    // test below.
    const double whole = std::trunc(value);
    // Beyond ±2^63 the conversion has no defined result.
    if (!std::isfinite(whole) || std::fabs(whole) >= 9223372036854775808.0)
        throw TweakTypeError(std::string("tweak \"") + key + "\" is too large for a whole number");
    return QString::number(static_cast<qint64>(whole));
}

// A preset load writes the values as stored: reals unrounded, sizes truncated.
// Texts come from a file the user can edit: quoted, so they stay one value and never become commands.
QString loadText(const DockKey& k, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return flagText(value.toBool());
    case QMetaType::Double:
        return std::strcmp(k.flag, "-int") == 0 ? wholeText(k.tweakKey, value.toDouble()) : numText(value.toDouble());
    default:
        return shellWord(value.toString());
    }
}

} // namespace

QVariant tweakSetting(const TweakValues& values, const DockKey& k)
{
    // The mode is a member of TweakValues itself, not of DockSettings, so the generic accessors
    // are bypassed for it here and in setTweakSetting().
    return k.rule == ReadRule::mode ? QVariant(values.mode) : settingValue(values, k);
}

bool setTweakSetting(TweakValues& values, const DockKey& k, const QVariant& value)
{
    if (k.rule != ReadRule::mode)
        return setSettingValue(values, k, value);
    const QString mode = value.toString();
    if (values.mode == mode)
        return false;
    values.mode = mode;
    return true;
}

TweakValues readTweaks(const Tweaks& tweaks, WrongKind onWrongKind)
{
    TweakValues v;
    for (const DockKey& k : dockKeys()) {
        if (k.rule == ReadRule::mode) {
            // Lenient even under WrongKind::Fail: a mode that is no text stays "normal".
            readText(tweaks, k.tweakKey, v.mode, WrongKind::UseDefault);
            continue;
        }
        // Asks contains(), not present(): a key stored as null counts as held and takes its
        // default, while a key that is missing goes into `absent` and is not written by a load.
        if (k.leftWhenAbsent && (!tweaks.is_object() || !tweaks.contains(k.tweakKey))) {
            v.absent.insert(k.id);
            continue;
        }
        // The type of the table's member pointer picks the reader at compile time.
        std::visit(
            [&](auto member) {
                using Member = decltype(member);
                if constexpr (std::is_same_v<Member, bool DockSettings::*>)
                    readFlag(tweaks, k.tweakKey, v.*member);
                else if constexpr (std::is_same_v<Member, double DockSettings::*>)
                    readReal(tweaks, k.tweakKey, v.*member, onWrongKind);
                else if constexpr (std::is_same_v<Member, QString DockSettings::*>)
                    readText(tweaks, k.tweakKey, v.*member, onWrongKind);
            },
            k.member);
    }
    return v;
}

QStringList settingWriteCommands(const TweakValues& v)
{
    const QString write = QStringLiteral("defaults write com.apple.dock ");
    std::vector<const DockKey*> written;
    for (const DockKey& k : dockKeys())
        if (v.writes(k))
            written.push_back(&k);
    std::sort(written.begin(), written.end(),
              [](const DockKey* a, const DockKey* b) { return a->loadOrder < b->loadOrder; });

    QStringList commands;
    for (const DockKey* k : written)
        commands.append(write + QLatin1String(k->key) + QLatin1Char(' ') + QLatin1String(k->flag) + QLatin1Char(' ') +
                        loadText(*k, settingValue(v, *k)));
    // Only Minimal writes this flag. loadCommand() deletes it before the writes, so loading a
    // normal preset clears one left by an earlier Minimal.
    if (v.minimal())
        commands.append(write + QStringLiteral("static-only -bool true"));
    return commands;
}

// The writes are joined with &&, so the first that fails skips the rest and sets s to 2; a failed
// import skips them all and sets s to 1. Deleting the flag ends in a semicolon, so its own failure
// does not count. The kill stands after `fi` and runs on each of these paths, as the Dock was
// frozen at the start.
QString loadCommand(const QString& plistPath, const TweakValues& v)
{
    // The exit status carries what the import did: a load that did not take must not say it did.
    return freezeDockLine() + QStringLiteral("; s=0; if ") + importSettingsCommand(plistPath) +
           QStringLiteral("; then ") + deleteMinimalFlagLine() + QStringLiteral("; ") +
           settingWriteCommands(v).join(QStringLiteral(" && ")) + QStringLiteral(" || s=2; else s=1; fi; ") +
           killDockLine() + QStringLiteral("; exit $s");
}

} // namespace baylo
