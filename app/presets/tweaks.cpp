/*
 * Turns a preset's tweaks from JSON into typed values, and those values into the shell commands
 * that load the preset. readTweaks starts from the defaults of TweakValues and overwrites only
 * what it finds, so a preset that lacks a key still yields a full set. loadCommands then returns
 * the commands as an ordered list without running them.
 */
#include "app/presets/tweaks.h"

#include "app/dock/dockcommands.h"
#include "app/runner/text.h"

#include <cmath>

namespace baylo {

namespace {

// A missing key, a JSON null and tweaks that are not an object all give null, which the readers
// take as "keep the default". The pointer leads into `tweaks` and is valid only while that is
// unchanged.
const nlohmann::ordered_json* present(const Tweaks& tweaks, const char* key)
{
    if (!tweaks.is_object())
        return nullptr;
    const auto it = tweaks.find(key);
    if (it == tweaks.end() || it->is_null())
        return nullptr;
    return &*it;
}

// For a "size" stored as text the message reads: tweak "size" must be a number, not string.
[[noreturn]] void wrongKind(const char* key, const char* expected, const nlohmann::ordered_json& value)
{
    throw TweakTypeError(std::string("tweak \"") + key + "\" must be " + expected + ", not " + value.type_name());
}

// Takes no WrongKind: a flag stored as 1 or "true" keeps its default even when the caller asked
// for failure.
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
    // Whole and fractional JSON numbers both pass; true and false do not count as numbers.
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

QString flagText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

QString wholeText(const char* key, double value)
{
    // Cuts toward zero instead of rounding: 48.9 gives "48".
    const double whole = std::trunc(value);
    // Beyond ±2^63 the conversion has no defined result.
    if (!std::isfinite(whole) || std::fabs(whole) >= 9223372036854775808.0)
        throw TweakTypeError(std::string("tweak \"") + key + "\" is too large for a whole number");
    return QString::number(static_cast<qint64>(whole));
}

} // namespace

TweakValues readTweaks(const Tweaks& tweaks, WrongKind onWrongKind)
{
    TweakValues v;
    // Falls back to the default whatever the caller asked for, so a mode of the wrong kind never
    // makes the read throw.
    readText(tweaks, "mode", v.mode, WrongKind::UseDefault);
    readFlag(tweaks, "showHidden", v.showHidden);
    readFlag(tweaks, "autohideOn", v.autohideOn);
    readReal(tweaks, "ahSpeed", v.ahSpeed, onWrongKind);
    readText(tweaks, "effect", v.effect, onWrongKind);
    readText(tweaks, "pos", v.pos, onWrongKind);
    readFlag(tweaks, "showRecents", v.showRecents);
    readFlag(tweaks, "showIndicators", v.showIndicators);
    readFlag(tweaks, "minimizeToApp", v.minimizeToApp);
    readReal(tweaks, "size", v.size, onWrongKind);
    readFlag(tweaks, "magnification", v.magnification);
    readReal(tweaks, "magSize", v.magSize, onWrongKind);
    readReal(tweaks, "ahDelay", v.ahDelay, onWrongKind);
    readFlag(tweaks, "scrollToOpen", v.scrollToOpen);
    readFlag(tweaks, "springLoad", v.springLoad);
    readFlag(tweaks, "groupWindows", v.groupWindows);
    return v;
}

// Throws TweakTypeError when a size does not fit a whole number. That happens while the table is
// built, before the list exists, so a caller never gets part of the commands.
QStringList loadCommands(const QString& plistPath, const TweakValues& v)
{
    const QString write = QStringLiteral("defaults write com.apple.dock ");
    // Texts come from a file the user can edit: quoted, so they stay one value and never become commands.
    const struct {
        // Holds the key, its type option and a closing space, so the value can be appended
        // directly: "tilesize -int " and "48" end as `defaults write com.apple.dock tilesize -int
        // 48`.
        const char* key;
        QString value;
    } settings[] = {
        {"showhidden -bool ", flagText(v.showHidden)},
        {"autohide -bool ", flagText(v.autohideOn)},
        {"autohide-time-modifier -float ", numText(v.ahSpeed)},
        {"autohide-delay -float ", numText(v.ahDelay)},
        {"scroll-to-open -bool ", flagText(v.scrollToOpen)},
        {"enable-spring-load-actions-on-all-items -bool ", flagText(v.springLoad)},
        {"expose-group-apps -bool ", flagText(v.groupWindows)},
        {"mineffect -string ", shellQuote(v.effect)},
        {"orientation -string ", shellQuote(v.pos)},
        {"show-recents -bool ", flagText(v.showRecents)},
        {"show-process-indicators -bool ", flagText(v.showIndicators)},
        {"minimize-to-application -bool ", flagText(v.minimizeToApp)},
        {"tilesize -int ", wholeText("size", v.size)},
        {"magnification -bool ", flagText(v.magnification)},
        {"largesize -int ", wholeText("magSize", v.magSize)},
    };

    // The layout file is imported before the settings are written, so the preset's tweaks have the
    // last word on a key that both set.
    QStringList commands{freezeDockLine(), importSettingsCommand(plistPath), deleteMinimalFlagLine()};
    for (const auto& setting : settings)
        commands.append(write + QLatin1String(setting.key) + setting.value);
    // Written only for a minimal preset; for the others no line sets this key to false.
    if (v.minimal())
        commands.append(write + QStringLiteral("static-only -bool true"));
    // Must stay last: the Dock reads its preferences when it starts, so a restart before the
    // writes would miss them.
    commands.append(killDockLine());
    return commands;
}

} // namespace baylo
