#include "app/dock/itemeditor.h"

#include "app/dock/dockcommands.h"
#include "app/dock/dockreturn.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/runner/waiting.h"

#include <QDir>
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

QCoro::Task<QByteArray> exportDomain(QString tag)
{
    const QString command = exportDomainCommand();
    auto run = runCommandForData(tag, command);
    const CommandResult exported = co_await run;
    if (!exported.ok)
        throw std::runtime_error("the Dock's settings could not be read (defaults export failed)");
    if (exported.data.size() > kMaxDomainBytes)
        throw std::runtime_error("the Dock's settings are larger than any Dock's");
    co_return exported.data;
}

} // namespace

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

QCoro::Task<ItemsReading> ItemEditor::read()
{
    ItemsReading reading;
    try {
        const QString tag = QStringLiteral("it-read");
        auto exported = exportDomain(tag);
        const QByteArray bytes = co_await exported;
        reading.items = itemsOfExport(bytes).items();
        reading.ok = true;
    } catch (const std::exception& e) {
        reading.error = QString::fromUtf8(e.what());
    }
    co_return reading;
}

QCoro::Task<Outcome> ItemEditor::change(QString what, ItemEdit edit)
{
    if (auto refused = m_gate.enter())
        co_return *refused;
    QPointer<ItemEditor> self(this);
    QPointer<OperationGate> gate(&m_gate);
    const QString header = QStringLiteral("════ ITEMS: ") + what + QStringLiteral(" ════");
    co_await ActivityLog::write(header);

    Outcome outcome;
    std::exception_ptr failure;
    QString refusal;
    try {
        const QString exportTag = QStringLiteral("it-exp");
        auto exported = exportDomain(exportTag);
        const QByteArray bytes = co_await exported;
        DockItems items = itemsOfExport(bytes);
        // Minimal shows only running apps, and going back to Normal brings back the items of its backup.
        if (const PlistValue* flag = items.domain().find(u"static-only");
            flag && flag->type == PlistValue::Type::boolean && flag->flag)
            throw ItemError("the Dock is in Minimal mode, which brings its items back when it returns to Normal; "
                            "switch to Normal first (baylo mode normal)");
        const ItemChange change = edit(items);
        if (change.label.isEmpty()) {
            const QString line = QStringLiteral("  ✅ ITEMS: nothing to change: ") + change.message;
            co_await ActivityLog::write(line);
            outcome = Outcome::done(change.message);
        } else {
            const QString folder =
                QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Baylo");
            QDir().mkpath(folder);
            auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/items-XXXXXX.plist"));
            const QByteArray xml = writePlistXml(items.domain());
            if (!file->open() || file->write(xml) != xml.size() || !file->flush())
                throw std::runtime_error("the changed items could not be written to " + file->fileName().toStdString());
            file->close();
            bool undoable = false;
            if (self && self->m_journal) {
                auto snapshot = self->m_journal->takeSnapshot(change.label);
                undoable = co_await snapshot;
            }
            const QString importTag = QStringLiteral("it-imp");
            const QString importCmd = restoreSnapshotCommand(file->fileName());
            auto importing = requireStoppedDockChange(importTag, importCmd, DockRestart::items,
                                                      "the Dock did not take the change: its import failed");
            co_await importing;
            const QString done = QStringLiteral("  ✅ ITEMS: ") + change.label;
            co_await ActivityLog::write(done);
            outcome = Outcome::done(change.message, undoable);
            if (self)
                emit self->itemsChanged();
        }
    } catch (const ItemError& e) {
        refusal = QString::fromUtf8(e.what());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!refusal.isEmpty()) {
        const QString line = QStringLiteral("  ❌ items: ") + refusal;
        co_await ActivityLog::write(line);
        outcome = Outcome::failure(refusal);
    } else if (failure) {
        const QString line = QStringLiteral("  ❌ items: ") + failureText(failure);
        co_await ActivityLog::write(line);
        outcome = Outcome::failure(failureToast(failure, QStringLiteral("The Dock's items were not changed")));
    }
    if (gate)
        gate->leave();
    co_return outcome;
}

} // namespace baylo
