/*
 * Writes one preset to a file and reads such a file back as a new preset, in coroutines that log
 * their steps and answer with an Outcome. The two dialog methods only obtain a path and hand it to
 * exportPreset or importPreset. Inside those, failures travel as exceptions to a catch in the same
 * method; co_await is not allowed in a catch block, so the text is kept and logged after it. An
 * import puts its layout file in place first and enters it in the index last, so the new entry
 * names a file already written and checked.
 */
#include "app/presets/presettransfer.h"

#include "app/dock/dockbackend.h"
#include "app/dock/dockcommands.h"
#include "app/presets/presetindex.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/runner/waiting.h"
#include "app/storage/files.h"
#include "app/storage/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <chrono>

namespace baylo {

namespace {

// The log gets the exact `failure`, the outcome only `message`. The strings are taken by value
// because callers keep the task in a variable before awaiting it: temporaries passed by reference
// would be gone when the coroutine resumes after the log write.
QCoro::Task<Outcome> logFailure(QString what, QString failure, QString message)
{
    const QString line = QStringLiteral("  ❌ ") + what + QStringLiteral(": ") + failure;
    co_await ActivityLog::write(line);
    co_return Outcome::failure(message);
}

// A file name from a preset's name: letters, digits, spaces, dashes and dots kept, the rest "-".
QString presetFileName(const QString& name)
{
    QString file;
    // A slash or a dot becomes a dash, so the suggestion holds no path and no second ending:
    // "Work/Home v1.2" gives "Work-Home v1-2.baylo".
    for (const QChar c : name.trimmed())
        file += c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_')
                    ? c
                    : QLatin1Char('-');
    // "../x" has become "---x" by now and ends as "x". A name with nothing left falls back to
    // "preset" below.
    while (file.startsWith(QLatin1Char('-')) || file.startsWith(QLatin1Char('.')))
        file.remove(0, 1);
    return (file.isEmpty() ? QStringLiteral("preset") : file.left(80)) + QStringLiteral(".baylo");
}

// The items a preset's layout holds, for a script or a profile; none (and a warning in the log) when the layout
// cannot be read, which leaves the export with the settings alone.
QCoro::Task<std::optional<DockItems>> presetItems(Preset preset)
{
    // Declared outside the try, since the warning has to be awaited after the catch block has
    // ended.
    QString problem;
    try {
        if (!preset.namesFile())
            throw PresetFormatError("the preset id does not name a file in the preset folder");
        QByteArray layout = readLimitedFile(preset.plist(), kMaxLayoutBytes, "the preset file");
        // parsePlistXml is given XML, so a binary property list goes through plutil first; a
        // layout that is XML already needs no command.
        if (layout.startsWith("bplist")) {
            const QString tag = QStringLiteral("exp-xml");
            const QString command = QStringLiteral("plutil -convert xml1 -o - ") + shellQuote(preset.plist());
            auto converted = runCommandForData(tag, command);
            const CommandResult xml = co_await converted;
            if (!xml.ok)
                throw PlistError("plutil could not read it");
            layout = xml.data;
        }
        // A parse error is caught below as well: a damaged layout costs the export its items, not
        // the whole export.
        co_return DockItems(parsePlistXml(layout));
    } catch (const std::exception& e) {
        problem = failureText(e);
    }
    const QString line = QStringLiteral("  ⚠️  export: the preset's items are left out: ") + problem;
    co_await ActivityLog::write(line);
    co_return std::nullopt;
}

} // namespace

PresetTransfer::PresetTransfer(PresetLibrary& library, QObject* parent)
    : QObject(parent)
    , m_library(library)
{
}

QCoro::Task<Outcome> PresetTransfer::exportPreset(Preset preset, QString path, PresetExport form)
{
    const QString header = QStringLiteral("════ EXPORT: ") + preset.name() + QStringLiteral(" ════");
    co_await ActivityLog::write(header);
    QString failure;
    std::optional<DockItems> items;
    // A script and a profile are the Mac's `defaults` and device management: another dock's preset has neither.
    if (form != PresetExport::file && tweaksDock(preset.tweaks()) != DockKind::mac) {
        const QString why = inQuotes(preset.name()) + QStringLiteral(" is a preset of ") +
                            QString::fromUtf8(dockKindInfo(tweaksDock(preset.tweaks())).name) +
                            QStringLiteral(": only a .baylo file carries it");
        auto logged = logFailure(QStringLiteral("export"), why, why);
        co_return co_await logged;
    }
    // Only the script and the profile need the items taken apart; the .baylo form carries the
    // layout's bytes as they are.
    if (form != PresetExport::file) {
        auto read = presetItems(preset);
        items = co_await read;
    }
    try {
        QByteArray bytes;
        switch (form) {
        case PresetExport::file:
            // Checked before plist() is used as a path, so an id that names no file stops the
            // export before anything is read.
            if (!preset.namesFile())
                throw PresetFormatError("the preset id \"" + preset.id().toStdString() +
                                        "\" does not name a file in the preset folder");
            bytes = encodePresetFile(preset, readLimitedFile(preset.plist(), kMaxLayoutBytes, "the preset file"));
            break;
        case PresetExport::script:
            bytes = presetScript(preset, items ? &*items : nullptr);
            break;
        case PresetExport::profile:
            // Each export gets a fresh UUID. presetProfile cuts it by position, so it must have no
            // braces.
            bytes = presetProfile(preset, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                                  items ? &*items : nullptr);
            break;
        }
        // The bytes are complete before `path` is touched: a preset that cannot be encoded leaves
        // a file already there as it was.
        replaceFileAtomically(path, bytes);
        if (form == PresetExport::script)
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!failure.isEmpty()) {
        auto logged = logFailure(QStringLiteral("export"), failure, QStringLiteral("Export failed"));
        co_return co_await logged;
    }
    const QString done = QStringLiteral("  ✅ Exported ") + inQuotes(preset.name()) + QStringLiteral(" to ") + path;
    co_await ActivityLog::write(done);
    // Missing items do not fail the export, but the outcome must say so, because the file then
    // holds only the settings.
    if (form != PresetExport::file && !items)
        co_return Outcome::done(inQuotes(preset.name()) +
                                QStringLiteral(" exported with its settings only: its items could not be read"));
    co_return Outcome::done(inQuotes(preset.name()) + QStringLiteral(" exported"));
}

QCoro::Task<Outcome> PresetTransfer::exportToChosenFile(Preset preset)
{
    // This object can be destroyed while the dialog is open. The pointer is tested after the
    // await, before any member is used.
    QPointer<PresetTransfer> self(this);
    Dialogs* dialogs = m_library.dialogs();
    if (!dialogs)
        co_return Outcome::nothing();
    engine::FileChoice choice;
    choice.save = true;
    choice.title = QStringLiteral("Export ") + inQuotes(preset.name());
    choice.suggestedName = presetFileName(preset.name());
    choice.nameFilters = {QStringLiteral("Baylo preset (*.baylo)"), QStringLiteral("Shell script (*.sh)"),
                          QStringLiteral("Configuration profile (*.mobileconfig)")};
    auto asked = dialogs->chooseFile(choice);
    const std::optional<QString> path = co_await asked;
    if (!path || path->isEmpty() || !self)
        co_return Outcome::nothing();
    // The ending of the chosen path decides the form, whichever filter was selected in the dialog.
    auto exported = self->exportPreset(preset, *path, exportFormFor(*path));
    co_return co_await exported;
}

QCoro::Task<Outcome> PresetTransfer::importChosenFile()
{
    QPointer<PresetTransfer> self(this);
    Dialogs* dialogs = m_library.dialogs();
    if (!dialogs)
        co_return Outcome::nothing();
    engine::FileChoice choice;
    choice.title = QStringLiteral("Import a preset");
    choice.nameFilters = {QStringLiteral("Baylo preset (*.baylo)"), QStringLiteral("All files (*)")};
    auto asked = dialogs->chooseFile(choice);
    const std::optional<QString> path = co_await asked;
    if (!path || path->isEmpty() || !self)
        co_return Outcome::nothing();
    auto imported = self->importPreset(*path);
    co_return co_await imported;
}

QCoro::Task<Outcome> PresetTransfer::importPreset(QString path, std::optional<Preset>* result)
{
    QPointer<PresetTransfer> self(this);
    const QString header = QStringLiteral("════ IMPORT: ") + QFileInfo(path).fileName() + QStringLiteral(" ════");
    co_await ActivityLog::write(header);

    QString failure;
    QString reserved; // the layout file this import made, removed again unless the index names it
    std::optional<Preset> imported;
    try {
        // Size, format and values are checked before the preset folder is touched, so a file
        // refused here leaves nothing behind.
        const PresetFile file = decodePresetFile(readLimitedFile(path, kMaxPresetFileBytes, "the file"));
        const QString folder = presetFolder();
        if (!QDir().mkpath(folder))
            throw FileError("cannot create the folder " + QFile::encodeName(folder).toStdString());
        const auto now = std::chrono::system_clock::now();
        const QString id = reservePresetFile(
            folder, std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
        // Set before the layout is written, so that a failed write, check or index update still
        // leads to the removal below.
        reserved = folder + QLatin1Char('/') + id + QStringLiteral(".plist");
        replaceFileAtomically(reserved, file.layout);

        // The same check a load makes before it touches the Dock, now, while nothing depends on the file.
        const QString checkTag = QStringLiteral("p-chk");
        // The dock named in the file's own tweaks picks the backend, since each kind of dock has
        // its own snapshot check.
        const DockKind dock = tweaksDock(file.tweaks);
        const QString checkCmd = makeDockBackend(dock)->checkSnapshotCommand(reserved);
        const CommandResult checked = co_await runCommand(checkTag, checkCmd);
        if (!checked.ok)
            throw PresetFormatError(dock == DockKind::mac
                                        ? "not a preset file Baylo can import: the layout is not a property list"
                                        : "not a preset file Baylo can import: the layout is not a snapshot of " +
                                              std::string(dockKindInfo(dock).name));
        // The library may have gone while the check command ran. Throwing instead of returning
        // takes the path that removes the reserved file.
        if (!self)
            throw std::runtime_error("Baylo is closing");

        // The name is chosen inside the change, against the index as read under its lock, so a
        // preset saved meanwhile cannot end up with the same name. The captured locals stay alive
        // because this coroutine awaits the update before it goes on.
        auto written = self->m_library.updateIndex([&](QList<Preset>& presets) {
            imported = Preset(id, uniquePresetName(file.name, presets), file.date, file.appCount, file.tweaks);
            presets.prepend(*imported);
        });
        // On false the index is unchanged, so the preset built in the callback does not exist and
        // its file has to go.
        if (!co_await written) {
            imported.reset();
            throw FileError("the preset list could not be written");
        }
        // The index names the file from here on; clearing the path keeps the clean-up from
        // deleting it.
        reserved.clear();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!reserved.isEmpty())
        QFile::remove(reserved);
    if (!failure.isEmpty()) {
        auto logged = logFailure(QStringLiteral("import"), failure, QStringLiteral("Import failed"));
        co_return co_await logged;
    }
    const QString done = QStringLiteral("  ✅ Imported ") + inQuotes(imported->name()) + QStringLiteral(" (") +
                         QString::number(imported->appCount()) + QStringLiteral(" apps)");
    co_await ActivityLog::write(done);
    // Filled only on success. The caller's optional must live until this task has finished.
    if (result)
        *result = imported;
    co_return Outcome::done(inQuotes(imported->name()) + QStringLiteral(" imported"));
}

} // namespace baylo
