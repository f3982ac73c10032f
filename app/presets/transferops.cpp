/*
 * Writes presets out to files and reads them back in, as coroutine members of HomeState. The two
 * dialog functions ask for a path and hand it to exportPreset or importPreset, which do the work
 * and report to the activity log and in a toast. HomeState may be destroyed during any co_await,
 * so each coroutine holds a QPointer to it and tests that before using it again. Errors are thrown
 * inside one try block and turned into text there, because C++ does not allow co_await in a catch
 * handler; the text is logged afterwards.
 */
#include "app/dock/dockcommands.h"
#include "app/dock/homestate.h"
#include "app/presets/presetindex.h"
#include "app/presets/transfer.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/runner/waiting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <chrono>

namespace baylo {

namespace {

QString inQuotes(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// The parameters are taken by value because the coroutine outlives references to temporaries. The
// log line is written even when HomeState is gone; only the toast needs it.
QCoro::Task<> logFailure(QPointer<HomeState> self, QString what, QString failure, QString toast)
{
    const QString line = QStringLiteral("  ❌ ") + what + QStringLiteral(": ") + failure;
    co_await ActivityLog::write(line);
    if (self)
        self->showToast(toast, true);
}

// A file name from a preset's name: letters, digits, spaces, dashes and dots kept, the rest "-".
QString presetFileName(const QString& name)
{
    QString file;
    for (const QChar c : name.trimmed())
        file += c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_')
                    ? c
                    : QLatin1Char('-');
    // A leading dash would read as an option in a shell. "/Work: A" becomes "-Work- A" above and
    // leaves here as "Work- A".
    while (file.startsWith(QLatin1Char('-')) || file.startsWith(QLatin1Char('.')))
        file.remove(0, 1);
    // A name made only of symbols, such as "!!!", is empty by now and gives "preset.baylo". The
    // cut to 80 comes before the extension is added, so the extension survives.
    return (file.isEmpty() ? QStringLiteral("preset") : file.left(80)) + QStringLiteral(".baylo");
}

} // namespace

QCoro::Task<bool> HomeState::exportPreset(Preset preset, QString path, PresetExport form)
{
    QPointer<HomeState> self(this);
    const QString header = QStringLiteral("════ EXPORT: ") + preset.name() + QStringLiteral(" ════");
    co_await ActivityLog::write(header);
    QString failure;
    try {
        QByteArray bytes;
        switch (form) {
        case PresetExport::file:
            // Only this form reads the preset's own layout file, so only here must the id name
            // one; the other two are built from the settings in the record.
            if (!preset.namesFile())
                throw PresetFormatError("the preset id \"" + preset.id().toStdString() +
                                        "\" does not name a file in the preset folder");
            bytes = encodePresetFile(preset, readLimitedFile(preset.plist(), kMaxLayoutBytes, "the preset file"));
            break;
        case PresetExport::script:
            // No items are passed, so the script holds the settings without the Dock's sections;
            // the same goes for the profile below.
            bytes = presetScript(preset);
            break;
        case PresetExport::profile:
            bytes = presetProfile(preset, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
            break;
        }
        replaceFileAtomically(path, bytes);
        // Done after the file is in place, since the mode belongs to the file now at `path`. The
        // execute bits are added to the permissions it already has.
        if (form == PresetExport::script)
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!failure.isEmpty()) {
        co_await logFailure(self, QStringLiteral("export"), failure, QStringLiteral("Export failed"));
        co_return false;
    }
    const QString done = QStringLiteral("  ✅ Exported ") + inQuotes(preset.name()) + QStringLiteral(" to ") + path;
    co_await ActivityLog::write(done);
    if (self)
        self->showToast(inQuotes(preset.name()) + QStringLiteral(" exported"));
    co_return true;
}

QCoro::Task<> HomeState::exportPresetToChosenFile(Preset preset)
{
    QPointer<HomeState> self(this);
    if (!m_dialogs)
        co_return;
    engine::FileChoice choice;
    choice.save = true;
    choice.title = QStringLiteral("Export ") + inQuotes(preset.name());
    choice.suggestedName = presetFileName(preset.name());
    choice.nameFilters = {QStringLiteral("Baylo preset (*.baylo)"), QStringLiteral("Shell script (*.sh)"),
                          QStringLiteral("Configuration profile (*.mobileconfig)")};
    auto asked = m_dialogs->chooseFile(choice);
    const std::optional<QString> path = co_await asked;
    // No path or an empty one ends the export quietly, with neither a log entry nor a toast.
    if (!path || path->isEmpty() || !self)
        co_return;
    // The ending of the chosen name decides the form, not the filter picked in the dialog:
    // "Work.sh" gives a script under any filter.
    auto exported = self->exportPreset(preset, *path, exportFormFor(*path));
    co_await exported;
}

QCoro::Task<> HomeState::importChosenFile()
{
    QPointer<HomeState> self(this);
    if (!m_dialogs)
        co_return;
    engine::FileChoice choice;
    choice.title = QStringLiteral("Import a preset");
    choice.nameFilters = {QStringLiteral("Baylo preset (*.baylo)"), QStringLiteral("All files (*)")};
    auto asked = m_dialogs->chooseFile(choice);
    const std::optional<QString> path = co_await asked;
    if (!path || path->isEmpty() || !self)
        co_return;
    auto imported = self->importPreset(*path);
    co_await imported;
}

// An unknown id does nothing. The coroutine takes its own copy of the preset, so m_presets may
// change while the dialog is open, and it runs on after the unused task is dropped.
void HomeState::startExportPreset(const QString& id)
{
    for (const Preset& preset : m_presets)
        if (preset.id() == id) {
            exportPresetToChosenFile(preset);
            return;
        }
}

QCoro::Task<std::optional<Preset>> HomeState::importPreset(QString path)
{
    QPointer<HomeState> self(this);
    const QString header = QStringLiteral("════ IMPORT: ") + QFileInfo(path).fileName() + QStringLiteral(" ════");
    co_await ActivityLog::write(header);

    QString failure;
    QString reserved; // the layout file this import made, removed again unless the index names it
    std::optional<Preset> imported;
    try {
        // Decoding comes first, so a file that is refused leaves the preset folder untouched.
        const PresetFile file = decodePresetFile(readLimitedFile(path, kMaxPresetFileBytes, "the file"));
        const QString folder = presetFolder();
        if (!QDir().mkpath(folder))
            throw FileError("cannot create the folder " + QFile::encodeName(folder).toStdString());
        const auto now = std::chrono::system_clock::now();
        const QString id = reservePresetFile(
            folder, std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
        // Set before the layout is written, so that a failed write also removes the reserved file
        // below.
        reserved = folder + QLatin1Char('/') + id + QStringLiteral(".plist");
        replaceFileAtomically(reserved, file.layout);

        // The same check a load makes before it touches the Dock, now, while nothing depends on the file.
        const QString checkTag = QStringLiteral("p-chk");
        const QString checkCmd = checkPropertyListCommand(reserved);
        const CommandResult checked = co_await runCommand(checkTag, checkCmd);
        if (!checked.ok)
            throw PresetFormatError("not a preset file Baylo can import: the layout is not a property list");
        // Thrown rather than returned, so that this way out also passes the removal of the
        // reserved file.
        if (!self)
            throw std::runtime_error("Baylo is closing");

        // The free name is chosen inside the update, against the very list the preset joins: a
        // second "Work" becomes "Work (2)". The lambda refers to locals of this coroutine, which
        // stay alive because the task is awaited before they go.
        auto written = self->updatePresetIndex([&](QList<Preset>& presets) {
            imported = Preset(id, uniquePresetName(file.name, presets), file.date, file.appCount, file.tweaks);
            presets.prepend(*imported);
        });
        if (!co_await written) {
            // The lambda may already have filled this in, although the list was not saved.
            imported.reset();
            throw FileError("the preset list could not be written");
        }
        // The index names the layout file from here on, so it must outlive this import.
        reserved.clear();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!reserved.isEmpty())
        QFile::remove(reserved);
    if (!failure.isEmpty()) {
        co_await logFailure(self, QStringLiteral("import"), failure, QStringLiteral("Import failed"));
        co_return std::nullopt;
    }
    const QString done = QStringLiteral("  ✅ Imported ") + inQuotes(imported->name()) + QStringLiteral(" (") +
                         QString::number(imported->appCount()) + QStringLiteral(" apps)");
    co_await ActivityLog::write(done);
    if (self)
        self->showToast(inQuotes(imported->name()) + QStringLiteral(" imported"));
    // The preset is returned even if HomeState went away after the index was written, since the
    // import itself is complete.
    co_return imported;
}

} // namespace baylo
