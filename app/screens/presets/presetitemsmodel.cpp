/*
 * Reads each preset's items when they are first asked for, caches them by preset id and turns them
 * into maps for QML. strip() and contents() go through want(), which queues an unknown id and
 * starts readQueued() unless it is already running; that coroutine works through the queue one
 * file at a time. recheck() drops entries whose preset or file stamp no longer matches. Reads and
 * drops both end in bump(), which makes bindings ask again, and for a dropped entry that request
 * queues the new read.
 */
#include "app/screens/presets/presetitemsmodel.h"

#include "app/screens/models/dockitemsmodel.h"

#include <QCoro/QCoroTimer>
#include <QQmlEngine>
#include <QVariantList>

#include <chrono>

namespace baylo {

namespace {

// An item with an empty name gets an empty letter too, since left(1) of nothing is nothing.
QString letterOf(const DockItem& item) { return isSpacer(item.kind) ? QString() : item.name().left(1).toUpper(); }

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QVariantMap tileOf(const DockItem& item)
{
    return {
        {QStringLiteral("key"), sectionWord(item.section) + QLatin1Char('_') + QString::number(item.position)},
        {QStringLiteral("name"), isSpacer(item.kind) ? capitalised(item.name()) : item.name()},
        {QStringLiteral("kindText"), kindTextOf(item.kind)},
        {QStringLiteral("icon"), iconSourceOf(item)},
        {QStringLiteral("letter"), letterOf(item)},
        {QStringLiteral("spacer"), isSpacer(item.kind)},
        {QStringLiteral("span"), spanOf(item.kind)},
        {QStringLiteral("accessibleName"), accessibleNameOf(item)},
    };
}

QVariantMap stripMap(const QList<DockItem>& items)
{
    // A preset with only folders or spacers gives an invisible strip, yet its accessible name
    // still reads "No apps".
    const PresetStrip strip = presetStrip(items, PresetItemsModel::kStripIcons);
    QVariantList icons;
    for (const DockItem& item : strip.shown)
        icons.append(tileOf(item));
    return {
        {QStringLiteral("visible"), !strip.shown.isEmpty()},
        {QStringLiteral("icons"), icons},
        {QStringLiteral("more"), moreText(strip.more)},
        {QStringLiteral("accessibleName"), strip.accessibleName},
    };
}

} // namespace

PresetStrip presetStrip(const QList<DockItem>& items, int fit)
{
    PresetStrip strip;
    QStringList names;
    for (const DockItem& item : items) {
        if (item.section != ItemSection::apps || isSpacer(item.kind))
            continue;
        // With room for 8 and 11 apps, the first 8 are shown and named and `more` ends at 3.
        if (strip.shown.size() < fit) {
            strip.shown.append(item);
            names.append(item.name());
        } else {
            ++strip.more;
        }
    }
    if (names.isEmpty()) {
        strip.accessibleName = QStringLiteral("No apps");
    } else if (strip.more > 0) {
        strip.accessibleName =
            QStringLiteral("Apps: %1 and %2 more").arg(names.join(QStringLiteral(", "))).arg(strip.more);
    } else {
        // Taking the last name out first leaves the list empty for a single app, which is then
        // named alone without "and".
        const QString last = names.takeLast();
        strip.accessibleName =
            QStringLiteral("Apps: ") +
            (names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last);
    }
    return strip;
}

QString moreText(int more) { return more > 0 ? QStringLiteral("+") + QString::number(more) : QString(); }

PresetItemsModel::PresetItemsModel(PresetLibrary& library, OperationGate& gate, QObject* parent)
    : QObject(parent)
    , m_library(library)
{
    connect(&library, &PresetLibrary::presetsChanged, this, &PresetItemsModel::recheck);
    // An edit writes the preset's file after its record, and a load or save of another Baylo may write files
    // behind the list: each operation's end looks at the files again.
    connect(&gate, &OperationGate::idle, this, &PresetItemsModel::recheck);
}

PresetItemsModel::State PresetItemsModel::state(const QString& id) const
{
    // Only looks: unlike want(), this starts no read, so an id nobody has asked for stays unread.
    const auto entry = m_entries.constFind(id);
    return entry == m_entries.cend() ? State::unread : entry->state;
}

QList<DockItem> PresetItemsModel::items(const QString& id) const
{
    const auto entry = m_entries.constFind(id);
    return entry != m_entries.cend() && entry->state == State::ready ? entry->items : QList<DockItem>();
}

const PresetItemsModel::Entry* PresetItemsModel::want(const QString& id)
{
    // An entry in any state is returned as it is, so an id is not queued twice, and an unreadable
    // file is not tried again until recheck() drops its entry.
    if (const auto found = m_entries.constFind(id); found != m_entries.cend())
        return &*found;
    const std::optional<Preset> preset = m_library.presetById(id);
    if (!preset)
        return nullptr;
    Entry& entry = m_entries[id];
    entry.preset = *preset;
    // The number is new for each entry, so a read begun for a dropped entry can be told from the
    // one that later took its id.
    entry.generation = ++m_generations;
    m_queue.append(id);
    // readQueued() sets m_reading before its first wait, so further requests in the same turn only
    // join the queue. It touches no entry before that wait, which keeps `entry` valid for the
    // return below.
    if (!m_reading)
        readQueued(this);
    return &entry;
}

QVariantMap PresetItemsModel::strip(const QString& id, int /*revision*/)
{
    const Entry* entry = want(id);
    if (!entry || entry->state != State::ready)
        return {{QStringLiteral("visible"), false}, {QStringLiteral("icons"), QVariantList()}};
    return entry->strip;
}

QVariantMap PresetItemsModel::contents(const QString& id, int /*revision*/)
{
    const Entry* entry = want(id);
    const bool ready = entry && entry->state == State::ready;
    QString note;
    // A preset the library does not hold gets the same note as a file that failed to read.
    if (!entry || entry->state == State::unreadable)
        note = QStringLiteral("This preset's items could not be read.");
    else if (!ready)
        note = QStringLiteral("Reading the preset's items…");
    QVariantList sections;
    if (ready) {
        // Once ready, both sections are listed even when one has no tiles; `empty` tells the view
        // so.
        for (const ItemSection section : {ItemSection::apps, ItemSection::others}) {
            QVariantList tiles;
            for (const DockItem& item : entry->items)
                if (item.section == section)
                    tiles.append(tileOf(item));
            sections.append(QVariantMap{
                {QStringLiteral("name"), sectionWord(section)},
                {QStringLiteral("title"),
                 section == ItemSection::apps ? QStringLiteral("Apps") : QStringLiteral("Folders, Files & Links")},
                {QStringLiteral("empty"), tiles.isEmpty()},
                {QStringLiteral("items"), tiles},
            });
        }
    }
    return {{QStringLiteral("ready"), ready}, {QStringLiteral("note"), note}, {QStringLiteral("sections"), sections}};
}

PresetItemsRevision* PresetItemsModel::revisionOf(const QString& id)
{
    // A reference into the hash: a new id starts as null and is filled in place. Revisions are not
    // removed with their entries, so a binding keeps the same object through drop and reread.
    PresetItemsRevision*& revision = m_revisions[id];
    if (!revision) {
        revision = new PresetItemsRevision(this);
        // Without this the QML engine could take the returned object for its own and collect it
        // while m_revisions still points to it.
        QQmlEngine::setObjectOwnership(revision, QQmlEngine::CppOwnership);
    }
    return revision;
}

void PresetItemsModel::recheck()
{
    QStringList dropped;
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        const std::optional<Preset> preset = m_library.presetById(entry.key());
        // A read under way took its stamp when it began; it is looked at again once it ends.
        const bool stale = !preset || *preset != entry->preset ||
                           (entry->state != State::reading && fileStamp(preset->plist()) != entry->stamp);
        if (stale) {
            // The next request queues the id again, so one left here would be read twice.
            m_queue.removeAll(entry.key());
            dropped.append(entry.key());
            entry = m_entries.erase(entry);
        } else {
            ++entry;
        }
    }
    // Only after the loop: a binding woken by bump() may call want(), and an insertion into
    // m_entries would invalidate the loop's iterator.
    for (const QString& id : dropped)
        bump(id);
}

void PresetItemsModel::bump(const QString& id)
{
    ++m_revision;
    // An id whose revision no view has asked for gives null here; only the model's own signal goes
    // out then.
    if (PresetItemsRevision* revision = m_revisions.value(id))
        revision->bump();
    emit changed();
}

// Static, with a guarded pointer, because the coroutine can outlive the model: `self` is tested
// after each wait before it is used.
QCoro::Task<> PresetItemsModel::readQueued(QPointer<PresetItemsModel> self)
{
    self->m_reading = true;
    // Never inside the binding that asked: the first read starts on the next turn of the event loop.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    while (self && !self->m_queue.isEmpty()) {
        const QString id = self->m_queue.takeFirst();
        const auto entry = self->m_entries.find(id);
        if (entry == self->m_entries.end())
            continue;
        // Copied before the wait, since the hash may change during it and leave `entry` dangling.
        // The stamp is taken before the read so that a write during the read shows as a difference
        // afterwards.
        const quint64 generation = entry->generation;
        const Preset preset = entry->preset;
        entry->stamp = fileStamp(preset.plist());
        auto reading = readPresetItems(preset);
        const PresetItemsReading read = co_await reading;
        if (!self)
            co_return;
        const auto done = self->m_entries.find(id);
        // Dropped or asked for again meanwhile: this read is of a file that may have changed since.
        if (done == self->m_entries.end() || done->generation != generation)
            continue;
        done->state = read.ok ? State::ready : State::unreadable;
        done->items = read.items;
        // Made once: every row's binding asks again each time any preset's items arrive.
        done->strip = read.ok ? stripMap(read.items) : QVariantMap();
        // Compared before bump(), whose listeners may change the hash and invalidate `done`.
        const bool rewritten = fileStamp(preset.plist()) != done->stamp;
        self->bump(id);
        // Written again while it was read: read once more.
        if (rewritten && self)
            self->recheck();
    }
    // Nothing waits between finding the queue empty and clearing the flag, so no id can be queued
    // in between and left without a reader.
    if (self)
        self->m_reading = false;
}

} // namespace baylo
