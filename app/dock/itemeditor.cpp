/*
 * Reads a user's Dock domain as a property list, lets a caller's edit change the items in it, and
 * writes the whole domain back. ItemEditor::read stops after the first step, while change runs all
 * of them between entering and leaving the operation gate. readDomain decides how the domain can
 * be reached, and the same reach then steers writeDomain, so reading and writing go by one route.
 * The helpers report trouble by throwing; read and change turn the exceptions into a result, so
 * callers look at the returned value instead of catching.
 */
#include "app/dock/itemeditor.h"

#include "app/dock/dockcommands.h"
#include "app/dock/dockreturn.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/runner/waiting.h"
#include "app/storage/text.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <exception>
#include <memory>

namespace baylo {

namespace {

// Far beyond any Dock's domain (a Dock of a hundred items exports some 100 KB), short of one that would
// make a read slow.
constexpr qsizetype kMaxDomainBytes = 16 * 1024 * 1024;

// A home whose user never ran the Dock: nothing to edit there.
class NoDockSettings : public ItemError {
public:
    using ItemError::ItemError;
};

// The domain as it is now, and how it was reached.
struct DomainRead {
    // Stays at dock when the user is the one running Baylo, since readDomain asks no further in
    // that case.
    DomainReach reach = DomainReach::dock;
    QByteArray bytes;
};

// Works out the reach first, because it selects the command: the file itself is read for reach
// file, and an export inside the user's session is run otherwise. Throws NoDockSettings when there
// is no file to read, and std::runtime_error when the export fails or is too large.
QCoro::Task<DomainRead> readDomain(QString tag, DockUser user)
{
    DomainRead domain;
    if (user.isTemplate()) {
        domain.reach = DomainReach::file;
    } else if (!user.isSelf()) {
        const QString whoTag = tag + QStringLiteral("-who");
        const QString whoCmd = user.reachCommand();
        const CommandResult who = co_await runCommand(whoTag, whoCmd);
        // Only the exact words "dock" and "session" select a live route. Other output, including
        // none at all, falls back to the file, which the check below then requires to exist.
        domain.reach = who.out == QLatin1String("dock")      ? DomainReach::dock
                       : who.out == QLatin1String("session") ? DomainReach::session
                                                             : DomainReach::file;
    }
    // Nothing to edit: the Dock writes the domain the first time it runs for that user, from its own defaults.
    if (domain.reach == DomainReach::file && !QFileInfo(user.domainFile()).isFile())
        throw NoDockSettings(("there are no Dock settings in " + user.home() + " yet").toStdString());
    const QString command =
        domain.reach == DomainReach::file ? user.readFileCommand() : user.inSession(exportDomainCommand());
    auto run = runCommandForData(tag, command);
    const CommandResult exported = co_await run;
    if (!exported.ok)
        throw std::runtime_error("the Dock's settings could not be read (defaults export failed)");
    // Checked before parsing, so an oversized domain costs no parse; exactly 16 MiB still passes.
    if (exported.data.size() > kMaxDomainBytes)
        throw std::runtime_error("the Dock's settings are larger than any Dock's");
    domain.bytes = exported.data;
    co_return domain;
}

// `file`, a whole changed domain, imported for `target`; what the person is told beyond the change itself.
QCoro::Task<QString> writeDomain(QString file, DomainReach reach, ItemTarget target)
{
    const QString tag = QStringLiteral("it-imp");
    const std::string why = "the Dock did not take the change: its import failed";
    // A reference into the by-value parameter, which lives in the coroutine's frame and so stays
    // valid across the waits below.
    const DockUser& user = target.user;
    // Another user's file is not Baylo's to read: it comes on standard input, opened by Baylo.
    const auto fromFile = [&file](const QString& line) {
        // The braces make the redirection apply to the whole line, so the shell that opens the
        // file is the one outside the user switch. A line `cmd` becomes `{ cmd; } < 'file'`, with
        // the path quoted for the shell.
        return QStringLiteral("{ ") + line + QStringLiteral("; } < ") + shellQuote(file);
    };
    // The one case where the change goes in together with a Dock restart. It returns an empty text
    // because there is no delay to tell the person about.
    if (reach == DomainReach::dock && target.restart) {
        const QString command = user.isSelf()
                                    ? restoreSnapshotCommand(file)
                                    : fromFile(user.inSession(frozenDockCommand(importStandardInputCommand())));
        auto importing = requireStoppedDockChange(tag, command, DockRestart::items, why, user);
        co_await importing;
        co_return QString();
    }
    QString command;
    if (reach == DomainReach::file)
        command = user.replaceFileCommand(file);
    else
        command = user.isSelf() ? importSettingsCommand(file) : fromFile(user.inSession(importStandardInputCommand()));
    const CommandResult imported = co_await runCommand(tag, command);
    if (!imported.ok)
        throw std::runtime_error(why);
    if (reach == DomainReach::dock) {
        // Reached only when the target asked for no restart, as dock reach with a restart has
        // already returned.
        const QString warning = QStringLiteral("  ⚠️  the Dock was left running: it shows the change when it next "
                                               "starts, and may write its own items over it before then");
        co_await ActivityLog::write(warning);
    }
    // The template is tested first because its reach is also file, and it would otherwise get the
    // text about the next login.
    co_return user.isTemplate()  ? QStringLiteral(" (accounts made from now on start with it)")
    : reach == DomainReach::file ? QStringLiteral(" (the Dock shows it at the next login)")
                                 : QStringLiteral(" (the Dock shows it when it next starts)");
}

} // namespace

// Whitespace alone counts as empty too, and gives an empty dictionary instead of going to the
// parser.
DockItems itemsOfExport(const QByteArray& exported)
{
    // A domain that does not exist yet exports as nothing: the Dock starts from its factory items then.
    if (exported.trimmed().isEmpty())
        return DockItems(PlistValue::dict());
    return DockItems(parsePlistXml(exported));
}

ItemEditor::ItemEditor(OperationGate& gate, QObject* parent)
    : QObject(parent)
    , m_gate(gate)
{
}

// Never enters the gate, as it changes nothing. On failure ok is not set and error carries the
// exception's text.
QCoro::Task<ItemsReading> ItemEditor::read(DockUser user)
{
    ItemsReading reading;
    try {
        const QString tag = QStringLiteral("it-read");
        auto exported = readDomain(tag, user);
        const DomainRead domain = co_await exported;
        reading.items = itemsOfExport(domain.bytes).items();
        reading.ok = true;
    } catch (const std::exception& e) {
        reading.error = QString::fromUtf8(e.what());
    }
    co_return reading;
}

QCoro::Task<Outcome> ItemEditor::change(QString what, ItemEdit edit, ItemTarget target)
{
    // A refusal returns before anything is logged and without calling leave, since the gate was
    // not entered. Every path after this one must reach the leave at the end.
    if (auto refused = m_gate.enter())
        co_return *refused;
    // The editor and the gate may be destroyed during a wait, so both are checked before use from
    // here on. The import itself needs neither and goes on without them.
    QPointer<ItemEditor> self(this);
    QPointer<OperationGate> gate(&m_gate);
    const QString whom = target.user.forWhom();
    const QString header = QStringLiteral("════ ITEMS: ") + what +
                           (whom.isEmpty() ? QString() : QLatin1Char(' ') + whom) + QStringLiteral(" ════");
    co_await ActivityLog::write(header);

    Outcome outcome;
    // A handler cannot contain co_await, so the handlers below only note what happened and the
    // logging follows after them. NoDockSettings must be caught before ItemError, its base class,
    // or passOverUnset would have no effect.
    std::exception_ptr failure;
    QString refusal;
    QString passedOver;
    try {
        const QString exportTag = QStringLiteral("it-exp");
        auto exported = readDomain(exportTag, target.user);
        const DomainRead domain = co_await exported;
        DockItems items = itemsOfExport(domain.bytes);
        // Minimal shows only running apps, and going back to Normal brings back the items of its backup.
        if (const PlistValue* flag = items.domain().find(u"static-only");
            flag && flag->type == PlistValue::Type::boolean && flag->flag)
            throw ItemError("the Dock is in Minimal mode, which brings its items back when it returns to Normal; "
                            "switch to Normal first (baylo mode normal)");
        // The edit works on items in place, and its domain is serialised below. An empty label is
        // how it says that nothing changed; then no file, snapshot or import is made.
        const ItemChange change = edit(items);
        if (change.label.isEmpty()) {
            const QString line = QStringLiteral("  ✅ ITEMS: nothing to change: ") + change.message;
            co_await ActivityLog::write(line);
            outcome = Outcome::done(change.message);
        } else {
            const QString folder =
                QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Baylo");
            QDir().mkpath(folder);
            // The temporary file is deleted when this pointer goes out of scope, so it has to
            // outlive the import below. Closing it does not remove it.
            auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/items-XXXXXX.plist"));
            const QByteArray xml = writePlistXml(items.domain());
            // A short write counts as failure, and the flush puts the bytes on disk before another
            // process opens the file by name.
            if (!file->open() || file->write(xml) != xml.size() || !file->flush())
                throw std::runtime_error("the changed items could not be written to " + file->fileName().toStdString());
            file->close();
            bool undoable = false;
            // Taken before the import so that it holds the Dock as it was. Another user's Dock
            // gets no snapshot, so the outcome is then not undoable.
            if (self && self->m_journal && target.user.isSelf()) {
                auto snapshot = self->m_journal->takeSnapshot(change.label);
                undoable = co_await snapshot;
            }
            auto writing = writeDomain(file->fileName(), domain.reach, target);
            const QString when = co_await writing;
            const QString done = QStringLiteral("  ✅ ITEMS: ") + change.label;
            co_await ActivityLog::write(done);
            outcome = Outcome::done(change.message + when, undoable);
            if (self && target.user.isSelf())
                emit self->itemsChanged();
        }
    } catch (const NoDockSettings& e) {
        (target.passOverUnset ? passedOver : refusal) = QString::fromUtf8(e.what());
    } catch (const ItemError& e) {
        refusal = QString::fromUtf8(e.what());
    } catch (...) {
        failure = std::current_exception();
    }
    // At most one of the three notes is set, and none after a success, which leaves the outcome
    // from the try block. A target passed over is logged as nothing to change, not as an error.
    if (!passedOver.isEmpty()) {
        const QString line = QStringLiteral("  ✅ ITEMS: nothing to change: ") + passedOver;
        co_await ActivityLog::write(line);
        outcome = Outcome::nothing();
        outcome.message = passedOver + QStringLiteral("; passed over");
    } else if (!refusal.isEmpty()) {
        const QString line = QStringLiteral("  ❌ items: ") + refusal;
        co_await ActivityLog::write(line);
        outcome = Outcome::failure(refusal);
    } else if (failure) {
        const QString line = QStringLiteral("  ❌ items: ") + failureText(failure);
        co_await ActivityLog::write(line);
        outcome = Outcome::failure(failureToast(failure, QStringLiteral("The Dock's items were not changed")));
    }
    // Left only after the last log line, so that the log of this change is complete before the
    // gate is given up.
    if (gate)
        gate->leave();
    co_return outcome;
}

} // namespace baylo
