/*
 * Turns a preset into the bytes of each export form, and the bytes of a preset file back into a
 * checked PresetFile; opening and writing files is left to the caller. Decoding goes from the
 * outside in, through size, JSON, format, version, single fields, settings and layout, and the
 * first problem ends it with an exception. The script and the profile are built from the same two
 * sources: the settings that readTweaks yields, and the caller's items, whose tiles pass through
 * portableTile.
 */
#include "app/presets/transfer.h"

#include "app/dock/dockbackend.h"
#include "app/dock/dockcommands.h"
#include "app/dock/dockkeys.h"
#include "app/dock/tweaks.h"
#include "app/presets/presetindex.h"
#include "app/presets/presetname.h"
#include "app/storage/text.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <cstring>

namespace baylo {

namespace {

constexpr const char* kFormat = "baylo-preset";

// Being noreturn, it lets the checks below go on without an else or a return after a refusal.
[[noreturn]] void refuse(const std::string& why)
{
    throw PresetFormatError("not a preset file Baylo can import: " + why);
}

// The reference points into `object`, which must outlive it. A member that is present but null is
// returned like any other; its type is for the caller to check.
const nlohmann::ordered_json& member(const nlohmann::ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        refuse(std::string("\"") + key + "\" is missing");
    return *it;
}

QString textMember(const nlohmann::ordered_json& object, const char* key)
{
    const auto& value = member(object, key);
    if (!value.is_string())
        refuse(std::string("\"") + key + "\" must be text");
    return QString::fromStdString(value.get<std::string>());
}

// A date as a save writes it, and a real one: the whole text, a final line break included, must fit.
bool isPresetDate(const QString& date)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?")));
    // The pattern allows three or six fraction digits, and the first 23 characters end at the
    // milliseconds. Parsing them refuses what only looks right, such as 2026-02-30T12:00:00.000.
    return pattern.match(date).hasMatch() && QDateTime::fromString(date.left(23), Qt::ISODateWithMs).isValid();
}

bool looksLikePropertyList(const QByteArray& bytes)
{
    if (bytes.startsWith("bplist00"))
        return true;
    // Only a quick look at the first 1024 bytes, not a parse; the import has the backend check the
    // written file as well.
    const QByteArray head = bytes.left(1024);
    return head.contains("<plist") && (head.trimmed().startsWith("<?xml") || head.trimmed().startsWith("<!DOCTYPE"));
}

QString xmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

// The value a setting writes, typed as a property list holds it.
QString plistValue(const DockKey& k, const QVariant& value)
{
    // The key's flag, the type word of `defaults write`, also picks the XML element, so a profile
    // holds the type a script would write.
    if (std::strcmp(k.flag, "-bool") == 0)
        return value.toBool() ? QStringLiteral("<true/>") : QStringLiteral("<false/>");
    if (std::strcmp(k.flag, "-int") == 0) {
        // The fraction is cut towards zero: 48.9 becomes 48 and -0.5 becomes 0.
        const double whole = std::trunc(value.toDouble());
        // The bound is 2^63, one more than the largest qint64. Casting a double that does not fit,
        // or one that is not finite, is undefined, so this must come before the cast.
        if (!std::isfinite(whole) || std::fabs(whole) >= 9223372036854775808.0)
            throw TweakTypeError(std::string("tweak \"") + k.tweakKey + "\" is too large for a whole number");
        return QStringLiteral("<integer>%1</integer>").arg(static_cast<qint64>(whole));
    }
    if (std::strcmp(k.flag, "-float") == 0)
        return QStringLiteral("<real>") + numText(value.toDouble()) + QStringLiteral("</real>");
    return QStringLiteral("<string>") + xmlEscaped(value.toString()) + QStringLiteral("</string>");
}

// The key is escaped here, but `value` goes in as it is and must be finished XML.
QString keyed(const QString& indent, const QString& key, const QString& value)
{
    return indent + QStringLiteral("<key>") + xmlEscaped(key) + QStringLiteral("</key>\n") + indent + value +
           QLatin1Char('\n');
}

QString stringValue(const QString& text)
{
    return QStringLiteral("<string>") + xmlEscaped(text) + QStringLiteral("</string>");
}

// The section's tiles as any Mac takes them; none when the preset's domain has no such key.
std::optional<PlistValue> portableSection(const DockItems* items, ItemSection section)
{
    // A section that exists but is empty is not the same as a missing one: it yields an empty
    // array, which an export writes out and so empties that part of the Dock.
    const PlistValue* tiles = items ? items->tiles(section) : nullptr;
    if (!tiles)
        return std::nullopt;
    PlistValue portable = PlistValue::array();
    for (const PlistValue& tile : tiles->values)
        portable.values.push_back(portableTile(tile));
    return portable;
}

} // namespace

// The ending is compared without regard to case, so "Dock.SH" is a script. Any other ending, or
// none, means a .baylo file.
PresetExport exportFormFor(const QString& path)
{
    if (path.endsWith(QLatin1String(".sh"), Qt::CaseInsensitive))
        return PresetExport::script;
    if (path.endsWith(QLatin1String(".mobileconfig"), Qt::CaseInsensitive))
        return PresetExport::profile;
    return PresetExport::file;
}

QByteArray encodePresetFile(const Preset& preset, const QByteArray& layout)
{
    // An ordered object keeps its members in the order of insertion, so the format and version
    // stand at the top of the file.
    nlohmann::ordered_json file = nlohmann::ordered_json::object();
    file["format"] = kFormat;
    file["version"] = kPresetFileVersion;
    file["name"] = preset.name().toStdString();
    file["date"] = preset.date().toStdString();
    file["appCount"] = preset.appCount();
    file["tweaks"] = preset.tweaks();
    // JSON text cannot hold raw bytes, and a layout may be a binary property list; base64 brings
    // it back byte for byte.
    file["layout"] = layout.toBase64().toStdString();
    return encodeJson(file) + '\n';
}

PresetFile decodePresetFile(const QByteArray& bytes)
{
    if (bytes.size() > kMaxPresetFileBytes)
        refuse("it is larger than " + std::to_string(kMaxPresetFileBytes / (1024 * 1024)) + " MiB");
    nlohmann::ordered_json document;
    try {
        document = parseJsonDocument(bytes, "the file");
    } catch (const nlohmann::json::exception&) {
        refuse("it is not JSON text");
    }
    if (!document.is_object())
        refuse("it does not hold an object");
    const auto format = document.find("format");
    // Looked up with find and not member(), so a missing format and a foreign one get the same
    // message. A value that is not text simply compares unequal.
    if (format == document.end() || *format != kFormat)
        refuse("it is not a Baylo preset (no \"format\": \"baylo-preset\")");
    const auto& version = member(document, "version");
    // The type is tested before get, which would throw the JSON library's own exception for text
    // and quietly convert 1.5 to 1.
    if (!version.is_number_integer())
        refuse("\"version\" must be a whole number");
    if (version.get<std::int64_t>() != kPresetFileVersion)
        refuse("it has version " + version.dump() + "; this Baylo reads version " + std::to_string(kPresetFileVersion));

    PresetFile file;
    file.name = textMember(document, "name").trimmed();
    // Needs its own check because presetNameProblem lets a blank name pass.
    if (file.name.isEmpty())
        refuse("the name is empty");
    if (const QString problem = presetNameProblem(file.name); !problem.isEmpty())
        refuse(problem.toStdString());
    file.date = textMember(document, "date");
    if (!isPresetDate(file.date))
        refuse("\"date\" is not a date of the form 2026-01-31T12:00:00.000");
    const auto& count = member(document, "appCount");
    // The range is tested in 64 bits, before the narrowing to int. A number beyond the signed
    // range, such as 18446744073709551615, converts to a negative one and is refused too.
    if (!count.is_number_integer() || count.get<std::int64_t>() < 0 || count.get<std::int64_t>() > 100000)
        refuse("\"appCount\" must be a whole number from 0 to 100000");
    file.appCount = int(count.get<std::int64_t>());
    file.tweaks = member(document, "tweaks");
    if (!file.tweaks.is_object())
        refuse("\"tweaks\" must be an object");
    // The commands settingWriteCommands returns are thrown away: it is called for its exceptions,
    // so that a value it cannot write is refused now and not at the first load.
    try {
        const TweakValues values = readTweaks(file.tweaks, WrongKind::Fail);
        if (values.mode != QLatin1String("normal") && values.mode != QLatin1String("minimal"))
            refuse("the mode must be \"normal\" or \"minimal\"");
        // Each setting the file holds, as strictly as a value set in the window.
        for (const DockKey& k : dockKeys()) {
            // A setting that is absent or null has no value to judge and is passed over.
            const auto it = file.tweaks.find(k.tweakKey);
            if (it == file.tweaks.end() || it->is_null())
                continue;
            if (const QString problem = settingValueProblem(k, tweakSetting(values, k)); !problem.isEmpty())
                refuse(problem.toStdString());
        }
        (void)settingWriteCommands(values);
    } catch (const TweakTypeError& e) {
        refuse(e.what());
    }
    const QString layout = textMember(document, "layout");
    const auto decoded = QByteArray::fromBase64Encoding(layout.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The text itself is checked besides the decoding, so a character outside ASCII is refused
    // whatever toLatin1 made of it.
    if (!decoded || layout.contains(QChar(0xfffd)) ||
        !std::all_of(layout.begin(), layout.end(), [](QChar c) { return c.unicode() < 128; }))
        refuse("\"layout\" is not base64 text");
    file.layout = *decoded;
    // Measured after decoding, because base64 takes four characters for every three bytes.
    if (file.layout.size() > kMaxLayoutBytes)
        refuse("the layout is larger than " + std::to_string(kMaxLayoutBytes / (1024 * 1024)) + " MiB");
    // Another dock's layout is its snapshot, a tar file (its own check runs before the import keeps it).
    const bool tar = file.layout.size() >= 512 && file.layout.mid(257, 5) == "ustar";
    // The tweaks say which form is due: a Mac preset needs a property list, any other a tar file,
    // known by "ustar" at byte 257 of its first 512-byte header.
    if (tweaksDock(file.tweaks) == DockKind::mac ? !looksLikePropertyList(file.layout) : !tar)
        refuse(tweaksDock(file.tweaks) == DockKind::mac ? "the layout is not a property list"
                                                        : "the layout is not a snapshot of that dock");
    return file;
}

QString uniquePresetName(const QString& name, const QList<Preset>& presets)
{
    const QString base = name.trimmed();
    const auto taken = [&](const QString& candidate) {
        return std::any_of(presets.begin(), presets.end(),
                           [&](const Preset& p) { return p.name().trimmed() == candidate; });
    };
    QString candidate = base;
    // With "Work" and "Work (2)" in the list, a new "Work" becomes "Work (3)". Case counts, so
    // "work" would be free. The list is finite, so a free number is found.
    for (int n = 2; taken(candidate); ++n)
        candidate = base + QStringLiteral(" (%1)").arg(n);
    return candidate;
}

QByteArray presetScript(const Preset& preset, const DockItems* items)
{
    // Tweaks of the wrong type throw here, before any text is built; exportPreset turns that into
    // a failed export.
    const TweakValues values = readTweaks(preset.tweaks(), WrongKind::Fail);
    QString script = QStringLiteral("#!/bin/sh\n");
    // The name is the user's text: it goes into a comment, one line, never into a command.
    const QString name = escapeControls(preset.name());
    // The date is stored text as well: a line break in it would end the comment and make the rest
    // a command.
    script += QStringLiteral("# Applies the Dock preset \"") + name + QStringLiteral("\" (saved ") +
              escapeControls(preset.date()) + QStringLiteral(") with the system's own tools.\n");
    // With set -e the script stops at the first command that fails, before the restart at its end.
    script += QStringLiteral("# Written by Baylo. The Dock restarts at the end.\nset -e\n");
    // Deleting a key that is not set makes `defaults` fail, which set -e would take as the end of
    // the script.
    script += deleteMinimalFlagLine() + QStringLiteral(" || true\n");
    for (const QString& line : settingWriteCommands(values))
        script += line + QLatin1Char('\n');
    // Each tile one quoted word of XML: nothing in a label or a path reaches the shell as anything but text.
    for (const ItemSection section : kItemSections) {
        const std::optional<PlistValue> tiles = portableSection(items, section);
        // No line is written for a missing section, so the Mac that runs the script keeps its own
        // tiles there.
        if (!tiles)
            continue;
        // -array replaces the whole list, so running the script twice does not double the tiles.
        script += QStringLiteral("defaults write com.apple.dock ") + QLatin1String(sectionKey(section)) +
                  QStringLiteral(" -array");
        for (const PlistValue& tile : tiles->values)
            script += QLatin1Char(' ') + shellWord(QString::fromUtf8(writePlistXmlValue(tile)));
        script += QLatin1Char('\n');
    }
    // launchd does not start every Mac's Dock again after a plain quit; kickstart -k restarts it on each.
    script += restartDockThroughLaunchdCommand() + QLatin1Char('\n');
    return script.toUtf8();
}

// `uuid` must be the 36-character form: the payload's own UUID is made by replacing the four
// characters from position 24, where the last group starts.
QByteArray presetProfile(const Preset& preset, const QString& uuid, const DockItems* items)
{
    const TweakValues values = readTweaks(preset.tweaks(), WrongKind::Fail);
    const QString id = QStringLiteral("com.baylo.preset.") + uuid;
    const QString in = QStringLiteral("            ");
    QString payload;
    payload += keyed(in, QStringLiteral("PayloadType"), stringValue(QStringLiteral("com.apple.dock")));
    payload += keyed(in, QStringLiteral("PayloadVersion"), QStringLiteral("<integer>1</integer>"));
    payload += keyed(in, QStringLiteral("PayloadIdentifier"), stringValue(id + QStringLiteral(".dock")));
    // The payload's UUID differs from the profile's in its last group, which stays a valid UUID.
    payload +=
        keyed(in, QStringLiteral("PayloadUUID"), stringValue(uuid.left(24) + QStringLiteral("d0c0") + uuid.mid(28)));
    payload += keyed(in, QStringLiteral("PayloadDisplayName"), stringValue(QStringLiteral("Dock")));
    for (const DockKey& k : dockKeys()) {
        // The mode's key is written in either case, as true or false; the others appear only when
        // the preset writes them, so a profile leaves the remaining settings alone.
        if (k.rule == ReadRule::mode)
            payload += keyed(in, QLatin1String(k.key),
                             values.minimal() ? QStringLiteral("<true/>") : QStringLiteral("<false/>"));
        else if (values.writes(k))
            payload += keyed(in, QLatin1String(k.key), plistValue(k, settingValue(values, k)));
    }
    for (const ItemSection section : kItemSections)
        if (const std::optional<PlistValue> tiles = portableSection(items, section))
            payload += keyed(in, QLatin1String(sectionKey(section)), QString::fromUtf8(writePlistXmlValue(*tiles)));

    const QString top = QStringLiteral("    ");
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                 "<plist version=\"1.0\">\n<dict>\n");
    // The outer dictionary is the profile itself, and PayloadContent is a list with the Dock's
    // payload as its one entry.
    xml += top + QStringLiteral("<key>PayloadContent</key>\n") + top + QStringLiteral("<array>\n") + top +
           QStringLiteral("    <dict>\n") + payload + top + QStringLiteral("    </dict>\n") + top +
           QStringLiteral("</array>\n");
    // Two different escapes are needed: XML 1.0 does not allow most control characters even when
    // escaped as markup, so they are replaced before stringValue handles the markup.
    xml += keyed(top, QStringLiteral("PayloadDisplayName"),
                 stringValue(QStringLiteral("Dock: ") + escapeControls(preset.name())));
    xml +=
        keyed(top, QStringLiteral("PayloadDescription"),
              stringValue(QStringLiteral("Dock settings of the Baylo preset saved ") + escapeControls(preset.date())));
    xml += keyed(top, QStringLiteral("PayloadIdentifier"), stringValue(id));
    xml += keyed(top, QStringLiteral("PayloadType"), stringValue(QStringLiteral("Configuration")));
    xml += keyed(top, QStringLiteral("PayloadUUID"), stringValue(uuid));
    xml += keyed(top, QStringLiteral("PayloadVersion"), QStringLiteral("<integer>1</integer>"));
    // The User scope applies the settings to one account and not to the whole Mac.
    xml += keyed(top, QStringLiteral("PayloadScope"), stringValue(QStringLiteral("User")));
    xml += QStringLiteral("</dict>\n</plist>\n");
    return xml.toUtf8();
}

} // namespace baylo
