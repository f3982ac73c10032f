#include "app/dock/dialogs.h"
#include "app/dock/dockcommands.h"
#include "app/dock/homestate.h"
#include "app/presets/editpresetmodel.h"
#include "app/presets/presetindex.h"
#include "app/presets/tweaks.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/runner/text.h"
#include "app/runner/waiting.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <exception>

namespace baylo {

namespace {

constexpr std::chrono::milliseconds kLoadSettle{600};

QString inQuotes(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

void makeFolder(const QString& dir)
{
    if (!QDir().mkpath(dir))
        throw FileError("cannot create the folder " + QFile::encodeName(dir).toStdString());
}

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError("cannot read " + QFile::encodeName(path).toStdString() + ": " +
                        file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError("cannot read " + QFile::encodeName(path).toStdString() + ": " +
                        file.errorString().toStdString());
    return bytes;
}

} // namespace

QVariantList HomeState::presetItems() const
{
    QVariantList items;
    items.reserve(m_presets.size());
    for (const Preset& preset : m_presets)
        items.append(QVariant::fromValue(preset));
    return items;
}

void HomeState::setPresets(QList<Preset> presets)
{
    if (m_presets == presets)
        return;
    m_presets = std::move(presets);
    emit presetsChanged();
}

std::optional<Preset> HomeState::presetById(const QString& id) const
{
    for (const Preset& preset : m_presets)
        if (preset.id() == id)
            return preset;
    return std::nullopt;
}

QCoro::Task<> HomeState::loadPresetList()
{
    QPointer<HomeState> self(this);
    const QString path = presetIndexFile();
    if (!QFileInfo::exists(path)) {
        setPresets({});
        co_return;
    }
    QString failure;
    QList<Preset> presets;
    try {
        presets = decodeIndex(readWhole(path));
        sortNewestFirst(presets);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (failure.isEmpty()) {
        setPresets(std::move(presets));
        co_return;
    }
    // The file stays as it is; the first write of the run moves it aside instead of overwriting it.
    m_indexUnreadable = true;
    setPresets({});
    const QString line = QStringLiteral("  ⚠️  load: ") + failure;
    co_await ActivityLog::write(line);
}

QCoro::Task<> HomeState::writePresetIndex()
{
    QString asideLine;
    QString failure;
    try {
        makeFolder(presetFolder());
        const QString path = presetIndexFile();
        if (m_indexUnreadable && QFileInfo::exists(path)) {
            const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            const QString aside = setAside(path, stamp);
            asideLine = QStringLiteral("  ⚠️  idx: the unreadable index was kept as ") + aside;
        }
        m_indexUnreadable = false;
        replaceFileAtomically(path, encodeIndex(m_presets));
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!asideLine.isEmpty())
        co_await ActivityLog::write(asideLine);
    if (!failure.isEmpty()) {
        const QString line = QStringLiteral("  ❌ idx: ") + failure;
        co_await ActivityLog::write(line);
    }
}

QCoro::Task<std::optional<QString>> HomeState::askPresetName()
{
    if (!m_dialogs)
        co_return std::nullopt;
    auto asked = m_dialogs->askName();
    std::optional<QString> name = co_await asked;
    co_return name;
}

QCoro::Task<> HomeState::savePreset()
{
    QPointer<HomeState> self(this);
    auto asked = askPresetName();
    const std::optional<QString> typed = co_await asked;
    if (!self || !typed || typed->trimmed().isEmpty())
        co_return;
    const QString name = *typed;
    const QString trimmed = name.trimmed();

    self->setBusy(true);
    const QString header = QStringLiteral("════ SAVE: ") + name + QStringLiteral(" ════");
    co_await ActivityLog::write(header);

    try {
        const QString dir = presetFolder();
        makeFolder(dir);
        const auto savedAt = std::chrono::system_clock::now();
        const QString id =
            QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(savedAt.time_since_epoch()).count());
        const QString path = dir + QLatin1Char('/') + id + QStringLiteral(".plist");

        const QString exportTag = QStringLiteral("p-exp");
        const QString exportCmd = exportSettingsCommand(path);
        const CommandResult exported = co_await runCommand(exportTag, exportCmd);
        if (!exported.ok) {
            // Nothing will point at a half-written copy.
            QFile::remove(path);
            if (self)
                self->showToast(QStringLiteral("Export failed"), true);
        } else {
            const QString cleanTag = QStringLiteral("p-cln");
            const QString cleanCmd = stripMinimalFlagCommand(path);
            co_await runCommand(cleanTag, cleanCmd);
            const QString countTag = QStringLiteral("p-sv");
            const int count = co_await countFileTiles(path, countTag);
            if (!self)
                co_return;

            Preset preset(id, trimmed, presetDate(std::chrono::system_clock::now()), count, self->snapshotTweaks());
            QList<Preset> presets{preset};
            presets.append(self->m_presets);
            self->setPresets(std::move(presets));
            auto written = self->writePresetIndex();
            co_await written;

            const QString done = QStringLiteral("  ✅ ") + inQuotes(name) + QStringLiteral(" (") +
                                 QString::number(count) + QStringLiteral(" apps)");
            co_await ActivityLog::write(done);
            if (self)
                self->showToast(inQuotes(trimmed) + QStringLiteral(" saved — ") + QString::number(count) +
                                QStringLiteral(" apps"));
        }
    } catch (const std::exception&) {
        if (self)
            self->showToast(QStringLiteral("Save failed"), true);
    }
    if (self)
        self->setBusy(false);
}

QCoro::Task<> HomeState::loadPreset(Preset preset)
{
    QPointer<HomeState> self(this);
    const QString title = QStringLiteral("Load ") + inQuotes(preset.name()) + QStringLiteral("?");
    const QString body = QStringLiteral("Replaces your Dock with ") + QString::number(preset.appCount()) +
                         QStringLiteral(" saved apps and all tweaks.");
    auto question = confirm(title, body, QStringLiteral("Load"), ConfirmRole::Accent);
    const bool yes = co_await question;
    if (!yes || !self)
        co_return;

    self->setBusy(true);
    const QString header = QStringLiteral("════ LOAD: ") + preset.name() + QStringLiteral(" ════");
    co_await ActivityLog::write(header);

    QString failure;
    try {
        const QString plist = preset.plist();
        if (!QFileInfo::exists(plist)) {
            if (self)
                self->showToast(QStringLiteral("Preset file missing"), true);
        } else {
            // Every value is checked before the first command: a bad preset leaves the Dock alone.
            const TweakValues values = readTweaks(preset.tweaks(), WrongKind::Fail);
            const QString setup = loadCommands(plist, values).join(QStringLiteral("; "));

            const QString countTag = QStringLiteral("p-ld");
            const int count = co_await countFileTiles(plist, countTag);
            const QString setupTag = QStringLiteral("p-setup");
            // The line stops the Dock and only its end starts it again: it must run to that end even if
            // Baylo is killed meanwhile, or the Dock stays frozen.
            auto setupRun = runCommand(setupTag, setup, ChildSession::own);
            co_await setupRun;
            const QString upTag = QStringLiteral("p-dock-up");
            const QString upCmd = waitForDockCommand();
            co_await runCommand(upTag, upCmd);
            auto settle = pause(kLoadSettle);
            co_await settle;

            if (self) {
                self->applyTweaks(values);
                self->startStabilizing();
            }
            auto stored = storeMode(Mode::normal);
            co_await stored;

            // A switch to Minimal soon after keeps the backup rather than export a Dock that may still be
            // restarting, so the backup must be this preset from now on. Should the copy fail, no restore
            // time is kept either, and that switch exports a new backup instead of keeping the old one.
            const QString backupTag = QStringLiteral("p-bk");
            const QString backupCmd = copyIntoBackupCommand(plist);
            const CommandResult backedUp = co_await runCommand(backupTag, backupCmd);
            if (self)
                self->setLastRestore(backedUp.ok ? QDateTime::currentDateTime() : QDateTime());

            const QString done = QStringLiteral("  ✅ Loaded ") + inQuotes(preset.name()) + QStringLiteral(" | apps=") +
                                 QString::number(count);
            co_await ActivityLog::write(done);
            if (self)
                self->showToast(inQuotes(preset.name()) + QStringLiteral(" loaded (") + QString::number(count) +
                                QStringLiteral(" apps)"));
        }
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!failure.isEmpty()) {
        const QString line = QStringLiteral("  ❌ load error: ") + failure;
        co_await ActivityLog::write(line);
        if (self)
            self->showToast(QStringLiteral("Load failed"), true);
    }
    if (self)
        self->setBusy(false);
}

void HomeState::applyTweaks(const TweakValues& v)
{
    setMode(v.minimal() ? Mode::minimal : Mode::normal);
    switchAnimation().setValue(v.minimal() ? 1.0 : 0.0);
    for (const DockKey& k : dockKeys())
        if (k.rule != ReadRule::mode)
            setSetting(k, settingValue(v, k));
}

QCoro::Task<> HomeState::deletePreset(Preset preset)
{
    QPointer<HomeState> self(this);
    const QString title = QStringLiteral("Delete ") + inQuotes(preset.name()) + QStringLiteral("?");
    auto question = confirm(title, QStringLiteral("This preset will be permanently removed."), QStringLiteral("Delete"),
                            ConfirmRole::Destructive);
    const bool yes = co_await question;
    if (!yes || !self)
        co_return;

    QFile::remove(preset.plist());
    QList<Preset> kept;
    for (const Preset& p : self->m_presets)
        if (p.id() != preset.id())
            kept.append(p);
    self->setPresets(std::move(kept));
    auto written = self->writePresetIndex();
    co_await written;
    if (self)
        self->showToast(inQuotes(preset.name()) + QStringLiteral(" deleted"));
}

QCoro::Task<std::optional<EditResult>> HomeState::askPresetEdits(Preset preset)
{
    if (!m_dialogs)
        co_return std::nullopt;
    EditPresetModel model(preset, snapshotTweaks());
    auto shown = m_dialogs->editPreset(&model);
    const bool saved = co_await shown;
    if (!saved)
        co_return std::nullopt;
    co_return model.result();
}

QCoro::Task<> HomeState::editPreset(Preset preset)
{
    QPointer<HomeState> self(this);
    auto shown = askPresetEdits(preset);
    const std::optional<EditResult> edited = co_await shown;
    if (!edited || !self)
        co_return;

    const Preset updated(preset.id(), edited->name.trimmed(), preset.date(), preset.appCount(), edited->tweaks);
    QList<Preset> presets = self->m_presets;
    for (Preset& p : presets)
        if (p.id() == preset.id())
            p = updated;
    self->setPresets(std::move(presets));
    auto written = self->writePresetIndex();
    co_await written;

    const auto flag = edited->tweaks.find("_settingsUpdated");
    if (flag != edited->tweaks.end() && *flag == true) {
        const QString tag = QStringLiteral("p-update-plist");
        const QString command = copyPreferenceFileIntoCommand(preset.plist());
        co_await runCommand(tag, command);
    }
    if (self)
        self->showToast(inQuotes(updated.name()) + QStringLiteral(" updated with current settings"));
}

void HomeState::startSavePreset() { savePreset(); }

void HomeState::startLoadPreset(const QString& id)
{
    if (const auto preset = presetById(id))
        loadPreset(*preset);
}

void HomeState::startDeletePreset(const QString& id)
{
    if (const auto preset = presetById(id))
        deletePreset(*preset);
}

void HomeState::startEditPreset(const QString& id)
{
    if (const auto preset = presetById(id))
        editPreset(*preset);
}

} // namespace baylo
