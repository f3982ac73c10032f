/*
 * Reads a preset's layout file into Dock items for display, and takes stamps that tell whether a
 * file was written again. In the reader the failed checks throw, and its one catch block turns
 * what was thrown into the `error` text, leaving `ok` false.
 */
#include "app/presets/presetitems.h"

#include "app/dock/dockbackend.h"
#include "app/presets/transfer.h"
#include "app/runner/runner.h"
#include "app/runner/waiting.h"
#include "app/storage/files.h"

#include <QFileInfo>

namespace baylo {

QCoro::Task<PresetItemsReading> readPresetItems(Preset preset)
{
    PresetItemsReading reading;
    // Another dock's snapshot holds launchers, not tiles: its row shows no strip rather than an error.
    if (tweaksDock(preset.tweaks()) != DockKind::mac) {
        reading.ok = true;
        co_return reading;
    }
    try {
        if (!preset.namesFile())
            throw PresetFormatError("the preset id does not name a file in the preset folder");
        QByteArray layout = readLimitedFile(preset.plist(), kMaxLayoutBytes, "the preset file");
        // Binary property lists begin with this text and must become XML for the parser. "-o -"
        // sends the result to standard output, so the preset file itself stays as it is.
        if (layout.startsWith("bplist")) {
            auto converting =
                runProcess(QStringLiteral("plutil"), {QStringLiteral("-convert"), QStringLiteral("xml1"),
                                                      QStringLiteral("-o"), QStringLiteral("-"), preset.plist()});
            const ProcessOutcome converted = co_await converting;
            if (!converted.started || !converted.failure.isEmpty() || converted.exitCode != 0)
                throw PlistError("plutil could not read it");
            layout = converted.out;
        }
        reading.items = DockItems(parsePlistXml(layout)).items();
        reading.ok = true;
    } catch (const std::exception& e) {
        reading.error = failureText(e);
    }
    co_return reading;
}

FileStamp fileStamp(const QString& path)
{
    const QFileInfo info(path);
    // Stamps of an absent file compare equal, and their size of -1 differs from the 0 of an empty
    // file.
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified(), info.metadataChangeTime()};
}

} // namespace baylo
