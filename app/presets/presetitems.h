#pragma once

#include "app/dock/dockitems.h"
#include "app/presets/preset.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

namespace baylo {

// What reading a preset's layout found: its items in Dock order (apps, then others), or why there are none.
struct PresetItemsReading {
    bool ok = false;
    QList<DockItem> items;
    QString error;
};

// The items of the preset's layout file, XML or binary (a binary one goes through `plutil -convert xml1`, run
// without a shell and without a log line: reading a preset to show it changes nothing). Never throws.
QCoro::Task<PresetItemsReading> readPresetItems(Preset preset);

// Enough of a file's state to tell that it was written again: its size and times, or nothing when it is absent.
struct FileStamp {
    qint64 size = -1;
    QDateTime modified;
    QDateTime changed;
    bool operator==(const FileStamp&) const = default;
};
[[nodiscard]] FileStamp fileStamp(const QString& path);

} // namespace baylo
