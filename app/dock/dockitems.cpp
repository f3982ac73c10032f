/*
 * Reads and edits the lists of tiles in an in-memory copy of the Dock's settings; writing the
 * result back is left to the caller. itemOf turns a raw tile into a DockItem for listing and
 * searching, and tileFor builds a raw tile from a NewItem. DockItems owns the domain, and its
 * edits turn a requested place into a zero-based index before they change an array. Positions in a
 * DockItem count from 1 and describe the lists as they were when it was read, so an insertion or
 * removal can make them stale. Requests that cannot be met throw ItemError.
 */
#include "app/dock/dockitems.h"

#include <QUrl>

#include <array>
#include <utility>

namespace baylo {

namespace {

// One row of a table that pairs an enumerator with its spelling. The same table serves printing,
// parsing and the lists of allowed words, so the three cannot drift apart.
template <typename T>
struct Word {
    T value;
    const char* word;
};

constexpr std::array<Word<ItemSection>, 2> kSections{{{ItemSection::apps, "apps"}, {ItemSection::others, "others"}}};
constexpr std::array<Word<ItemKind>, 7> kKinds{{
    {ItemKind::app, "app"},
    {ItemKind::file, "file"},
    {ItemKind::folder, "folder"},
    {ItemKind::url, "url"},
    {ItemKind::spacer, "spacer"},
    {ItemKind::smallSpacer, "small-spacer"},
    {ItemKind::flexSpacer, "flex-spacer"},
}};
// The tile types, beside the kinds they hold; a file tile is an app or a file.
constexpr std::array<Word<ItemKind>, 6> kTileTypes{{
    {ItemKind::file, "file-tile"},
    {ItemKind::folder, "directory-tile"},
    {ItemKind::url, "url-tile"},
    {ItemKind::spacer, "spacer-tile"},
    {ItemKind::smallSpacer, "small-spacer-tile"},
    {ItemKind::flexSpacer, "flex-spacer-tile"},
}};
// Shorter words than kKinds uses for the same kinds: a small spacer is asked for as "small" but
// listed as "small-spacer".
constexpr std::array<Word<ItemKind>, 3> kSpacers{
    {{ItemKind::spacer, "regular"}, {ItemKind::smallSpacer, "small"}, {ItemKind::flexSpacer, "flex"}}};
constexpr std::array<Word<FolderView>, 4> kViews{{{FolderView::automatic, "automatic"},
                                                  {FolderView::fan, "fan"},
                                                  {FolderView::grid, "grid"},
                                                  {FolderView::list, "list"}}};
constexpr std::array<Word<FolderDisplay>, 2> kDisplays{
    {{FolderDisplay::stack, "stack"}, {FolderDisplay::folder, "folder"}}};
constexpr std::array<Word<FolderSort>, 5> kSorts{{{FolderSort::name, "name"},
                                                  {FolderSort::dateAdded, "dateadded"},
                                                  {FolderSort::dateModified, "datemodified"},
                                                  {FolderSort::dateCreated, "datecreated"},
                                                  {FolderSort::kind, "kind"}}};

// Gives an empty string for a value the table lacks, so a new enumerator needs a row here before
// it can be printed.
template <typename T, std::size_t N>
QString wordOf(const std::array<Word<T>, N>& table, T value)
{
    for (const auto& w : table)
        if (w.value == value)
            return QString::fromLatin1(w.word);
    return {};
}

// Case is ignored, so "DateAdded" finds the row "dateadded"; an unknown word gives nothing and
// leaves the error to the caller.
template <typename T, std::size_t N>
std::optional<T> valueOf(const std::array<Word<T>, N>& table, const QString& word)
{
    for (const auto& w : table)
        if (word.compare(QLatin1String(w.word), Qt::CaseInsensitive) == 0)
            return w.value;
    return std::nullopt;
}

template <typename T, std::size_t N>
QStringList wordsOf(const std::array<Word<T>, N>& table)
{
    QStringList words;
    for (const auto& w : table)
        words.append(QString::fromLatin1(w.word));
    return words;
}

// A number the Dock stores for an option, as the option; `otherwise` for one Baylo does not know.
template <typename T, std::size_t N>
T optionOf(const std::array<Word<T>, N>& table, qint64 stored, T otherwise)
{
    // The enumerators' own values are the numbers stored in the tile. Renumbering them would
    // change both what is read here and what tileFor writes.
    for (const auto& w : table)
        if (qint64(w.value) == stored)
            return w.value;
    return otherwise;
}

// Paths are compared as text, so they are brought to one form: "/Users/Shared//" becomes
// "/Users/Shared", while "/" alone keeps its slash.
QString withoutSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The path a tile's file-data points at: a file URL (type 15) or a plain path (type 0).
QString pathOf(const PlistValue* fileData)
{
    if (!fileData || !fileData->isDict())
        return {};
    const QString text = fileData->textOf(u"_CFURLString");
    // A missing type is read as 15, a URL. A plain path must leave here, because the URL parsing
    // below would not see it as a local file.
    if (fileData->integerOf(u"_CFURLStringType", 15) == 0)
        return withoutSlash(text);
    // Strict parsing makes a malformed URL invalid instead of repairing it, and an invalid or
    // non-file URL yields an empty path.
    const QUrl url(text, QUrl::StrictMode);
    return url.isLocalFile() ? withoutSlash(url.toLocalFile()) : QString();
}

PlistValue urlData(const QString& url)
{
    PlistValue data = PlistValue::dict();
    data.set(QStringLiteral("_CFURLString"), PlistValue::string(url));
    data.set(QStringLiteral("_CFURLStringType"), PlistValue::integer(15));
    return data;
}

QString fileUrl(const QString& path, bool directory)
{
    QString url = QUrl::fromLocalFile(withoutSlash(path)).toString(QUrl::FullyEncoded);
    if (directory && !url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

// The label for a tile that has none: "/Applications/Tool.app/" gives "Tool". An empty path or "/"
// gives an empty name.
QString lastName(const QString& path)
{
    QString name = withoutSlash(path).section(QLatin1Char('/'), -1);
    if (name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString placesOf(const QList<DockItem>& items)
{
    QStringList places;
    for (const DockItem& i : items)
        places.append(i.place());
    return places.join(QStringLiteral(", "));
}

} // namespace

const char* sectionKey(ItemSection s) { return s == ItemSection::apps ? "persistent-apps" : "persistent-others"; }

QString sectionWord(ItemSection s) { return wordOf(kSections, s); }
std::optional<ItemSection> sectionNamed(const QString& word) { return valueOf(kSections, word); }
QString kindWord(ItemKind k) { return wordOf(kKinds, k); }
QString viewWord(FolderView v) { return wordOf(kViews, v); }
std::optional<FolderView> viewNamed(const QString& word) { return valueOf(kViews, word); }
QString displayWord(FolderDisplay d) { return wordOf(kDisplays, d); }
std::optional<FolderDisplay> displayNamed(const QString& word) { return valueOf(kDisplays, word); }
QString sortWord(FolderSort s) { return wordOf(kSorts, s); }
std::optional<FolderSort> sortNamed(const QString& word) { return valueOf(kSorts, word); }
std::optional<ItemKind> spacerNamed(const QString& word) { return valueOf(kSpacers, word); }
QStringList viewWords() { return wordsOf(kViews); }
QStringList displayWords() { return wordsOf(kDisplays); }
QStringList sortWords() { return wordsOf(kSorts); }
QStringList spacerWords() { return wordsOf(kSpacers); }

// Text for messages, with a substitute when the label is empty. findItem compares the label
// itself, so an unlabelled spacer cannot be found by the word "spacer".
QString DockItem::name() const
{
    if (!label.isEmpty())
        return label;
    if (kind == ItemKind::smallSpacer)
        return QStringLiteral("small spacer");
    if (kind == ItemKind::flexSpacer)
        return QStringLiteral("flexible spacer");
    return isSpacer(kind) ? QStringLiteral("spacer") : QStringLiteral("unnamed item");
}

// For example "apps 3". Section and position together identify one tile, which is why move
// compares these strings to tell whether two items are the same.
QString DockItem::place() const { return sectionWord(section) + QLatin1Char(' ') + QString::number(position); }

DockItem itemOf(const PlistValue& tile, ItemSection section, int position)
{
    DockItem item;
    item.section = section;
    item.position = position;
    if (!tile.isDict())
        return item; // the Dock shows what it cannot read as a file tile
    const QString type = tile.textOf(u"tile-type");
    // A type that is missing from the table leaves the kind DockItem starts with.
    for (const auto& t : kTileTypes)
        if (type == QLatin1String(t.word))
            item.kind = t.value;
    const PlistValue* found = tile.find(u"tile-data");
    // Absent or malformed tile-data becomes an empty dictionary, so the reads below fall back to
    // their defaults and need no null checks.
    const PlistValue data = found && found->isDict() ? *found : PlistValue::dict();
    switch (item.kind) {
    case ItemKind::url: {
        const PlistValue* url = data.find(u"url");
        item.url = url && url->isDict() ? url->textOf(u"_CFURLString") : QString();
        item.label = data.textOf(u"label");
        // A link without a label is called by its address, which also lets find reach it.
        if (item.label.isEmpty())
            item.label = item.url;
        break;
    }
    case ItemKind::file:
    case ItemKind::folder:
        item.path = pathOf(data.find(u"file-data"));
        item.label = data.textOf(u"file-label");
        item.bundleId = data.textOf(u"bundle-identifier");
        // Apps and files share one tile type. A bundle identifier or a path ending in ".app" makes
        // the tile an app, so an app is still recognised when its path could not be read.
        if (item.kind == ItemKind::file &&
            (!item.bundleId.isEmpty() || item.path.endsWith(QLatin1String(".app"), Qt::CaseInsensitive)))
            item.kind = ItemKind::app;
        if (item.label.isEmpty())
            item.label = lastName(item.path);
        // An absent key takes the default given here, and a number outside the table takes the
        // fallback option, so every folder ends up with a usable value for each option.
        if (item.kind == ItemKind::folder)
            item.folder = FolderOptions{
                optionOf(kViews, data.integerOf(u"showas", 0), FolderView::automatic),
                optionOf(kDisplays, data.integerOf(u"displayas", 0), FolderDisplay::stack),
                optionOf(kSorts, data.integerOf(u"arrangement", 1), FolderSort::name),
            };
        break;
    default:
        break;
    }
    return item;
}

// Works on a copy, so the tile passed in keeps its keys. The GUID sits at the top level of the
// tile, the other three keys inside tile-data; a tile that is not a dictionary comes back
// unchanged.
PlistValue portableTile(const PlistValue& tile)
{
    if (!tile.isDict())
        return tile;
    PlistValue portable = tile;
    portable.remove(u"GUID");
    // The pointer leads into the copy, so the removals below change the tile that is returned.
    if (PlistValue* data = portable.find(u"tile-data"); data && data->isDict())
        for (const char16_t* key : {u"book", u"file-mod-date", u"parent-mod-date"})
            data->remove(QStringView(key));
    return portable;
}

// Builds a tile that itemOf reads back as the same kind, with the keys that belong to that kind.
PlistValue tileFor(const NewItem& item)
{
    PlistValue data = PlistValue::dict();
    QString type;
    // kTileTypes has no row for an app, so it is looked up as a file; otherwise the type would
    // stay empty.
    for (const auto& t : kTileTypes)
        if (t.value == (item.kind == ItemKind::app ? ItemKind::file : item.kind))
            type = QString::fromLatin1(t.word);
    switch (item.kind) {
    case ItemKind::app:
    case ItemKind::file:
        if (!item.bundleId.isEmpty())
            data.set(QStringLiteral("bundle-identifier"), PlistValue::string(item.bundleId));
        // An app bundle is a directory, so its URL ends in a slash; a plain file's does not.
        data.set(QStringLiteral("file-data"), urlData(fileUrl(item.path, item.kind == ItemKind::app)));
        data.set(QStringLiteral("file-label"), PlistValue::string(item.label));
        if (item.kind == ItemKind::app)
            data.set(QStringLiteral("file-type"), PlistValue::integer(41));
        break;
    case ItemKind::folder:
        // The three folder options are stored as the enumerators' numbers, the same ones optionOf
        // matches when the tile is read.
        data.set(QStringLiteral("arrangement"), PlistValue::integer(qint64(item.folder.sort)));
        data.set(QStringLiteral("displayas"), PlistValue::integer(qint64(item.folder.display)));
        data.set(QStringLiteral("file-data"), urlData(fileUrl(item.path, true)));
        data.set(QStringLiteral("file-label"), PlistValue::string(item.label));
        data.set(QStringLiteral("file-type"), PlistValue::integer(2));
        data.set(QStringLiteral("showas"), PlistValue::integer(qint64(item.folder.view)));
        break;
    case ItemKind::url:
        data.set(QStringLiteral("label"), PlistValue::string(item.label));
        data.set(QStringLiteral("url"), urlData(item.url));
        break;
    // A spacer is described by its tile type alone and gets an empty tile-data.
    default:
        break;
    }
    PlistValue tile = PlistValue::dict();
    tile.set(QStringLiteral("tile-data"), std::move(data));
    tile.set(QStringLiteral("tile-type"), PlistValue::string(type));
    return tile;
}

// Checks the shape once, so the other methods can use a section's values without testing its type.
// A section that is absent is accepted and counts as empty.
DockItems::DockItems(PlistValue domain)
    : m_domain(std::move(domain))
{
    if (!m_domain.isDict())
        throw ItemError("the Dock's settings are not a dictionary");
    for (const auto& s : kSections) {
        // The const overload only looks. The other one would add an empty list for an absent
        // section and so change the domain during a mere check.
        const PlistValue* a = std::as_const(*this).sectionArray(s.value);
        if (a && !a->isArray())
            throw ItemError(std::string("the Dock's ") + sectionKey(s.value) + " is not a list");
    }
}

const PlistValue* DockItems::sectionArray(ItemSection s) const
{
    return m_domain.find(QString::fromLatin1(sectionKey(s)));
}

// For edits: an absent section is created as an empty list first, so there is a list to return.
// Code that must not add a key uses the const overload or looks for the key beforehand.
PlistValue& DockItems::sectionArray(ItemSection s)
{
    const QString key = QLatin1String(sectionKey(s));
    if (!m_domain.find(key))
        m_domain.set(key, PlistValue::array());
    return *m_domain.find(key);
}

int DockItems::count(ItemSection section) const
{
    const PlistValue* a = sectionArray(section);
    return a ? int(a->values.size()) : 0;
}

QList<DockItem> DockItems::items(ItemSection section) const
{
    QList<DockItem> list;
    if (const PlistValue* a = sectionArray(section))
        for (std::size_t i = 0; i < a->values.size(); ++i)
            list.append(itemOf(a->values[i], section, int(i) + 1));
    return list;
}

// Apps come before others. sameAs returns the first match in this order, and the places in
// findItem's message follow it too.
QList<DockItem> DockItems::items() const { return items(ItemSection::apps) + items(ItemSection::others); }

DockItem DockItems::find(const QString& label, std::optional<ItemSection> section) const
{
    return findItem(section ? items(*section) : items(), label);
}

DockItem findItem(const QList<DockItem>& all, const QString& label)
{
    // An exact match wins over one that ignores case. With "Notes" and "notes" both present,
    // "Notes" finds the first alone, while "NOTES" matches both in the second pass and is refused.
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        QList<DockItem> named;
        for (const DockItem& i : all)
            if (!i.label.isEmpty() && i.label.compare(label, cs) == 0)
                named.append(i);
        if (named.size() == 1)
            return named.first();
        // Label and places go into one arg call, which replaces both at once; in separate calls, a
        // "%1" inside a label would be taken for a placeholder.
        if (named.size() > 1)
            throw ItemError(QStringLiteral("%1 items are called \"%2\" (%3); name one with --position and --section")
                                .arg(named.size())
                                .arg(label, placesOf(named))
                                .toStdString());
    }
    throw ItemError(
        QStringLiteral("no item in the Dock is called \"%1\" (see baylo items list)").arg(label).toStdString());
}

// Looks for a tile that already stands for the new item, in both sections. Spacers have no
// identity, so several may exist side by side.
std::optional<DockItem> DockItems::sameAs(const NewItem& item) const
{
    if (isSpacer(item.kind))
        return std::nullopt;
    for (const DockItem& i : items()) {
        // Links are compared with links by exact address. Anything else matches on bundle
        // identifier or path, so an app that has moved is still recognised; empty identifiers and
        // paths are left out, or unrelated tiles would match.
        if (item.kind == ItemKind::url
                ? i.kind == ItemKind::url && i.url == item.url
                : i.kind != ItemKind::url && ((!item.bundleId.isEmpty() && i.bundleId == item.bundleId) ||
                                              (!i.path.isEmpty() && i.path == withoutSlash(item.path))))
            return i;
    }
    return std::nullopt;
}

DockItem DockItems::at(ItemSection section, int position) const
{
    const int n = count(section);
    // This also guards the dereference below: an absent section counts 0 tiles, so any position is
    // refused before the null pointer is used.
    if (position < 1 || position > n)
        throw ItemError(QStringLiteral("%1 has no item at position %2 (it holds %3)")
                            .arg(sectionWord(section))
                            .arg(position)
                            .arg(n)
                            .toStdString());
    return itemOf(sectionArray(section)->values[std::size_t(position - 1)], section, position);
}

// Gives the section and the zero-based index to insert at, from 0 up to the section's count, where
// the count means appending.
std::pair<ItemSection, int> DockItems::resolve(ItemSection section, const ItemPlace& place) const
{
    switch (place.kind) {
    case ItemPlace::Kind::end:
        return {section, count(section)};
    case ItemPlace::Kind::beginning:
        return {section, 0};
    case ItemPlace::Kind::position:
        // One past the last item is allowed and appends: in a section of 3, position 4 gives index
        // 3, and position 5 is refused.
        if (place.position < 1 || place.position > count(section) + 1)
            throw ItemError(QStringLiteral("position %1 is past the end of %2 (it holds %3 items)")
                                .arg(place.position)
                                .arg(sectionWord(section))
                                .arg(count(section))
                                .toStdString());
        return {section, place.position - 1};
    case ItemPlace::Kind::after:
    case ItemPlace::Kind::before: {
        // The neighbour's own section replaces the one asked for. Beside an item at position 2,
        // "after" gives index 2 and "before" gives index 1. An unknown or ambiguous label throws
        // from find.
        const DockItem beside = find(place.label);
        return {beside.section, beside.position - (place.kind == ItemPlace::Kind::before ? 1 : 0)};
    }
    }
    return {section, count(section)};
}

DockItem DockItems::insert(PlistValue tile, ItemSection section, const ItemPlace& place)
{
    // Resolving comes before any change, so a bad place throws with the lists untouched; move
    // relies on this.
    const auto [s, index] = resolve(section, place);
    PlistValue& a = sectionArray(s);
    a.values.insert(a.values.begin() + index, std::move(tile));
    // Read back from the stored tile, so the caller gets the section and position the item really
    // has, counted from 1.
    return itemOf(a.values[std::size_t(index)], s, index + 1);
}

// Finds the tile by section and position alone, without comparing its label, so the item must come
// from the lists as they are now. Later tiles in the section move up by one.
PlistValue DockItems::take(const DockItem& item)
{
    PlistValue& a = sectionArray(item.section);
    const auto index = std::size_t(item.position - 1);
    // A position of 0 would wrap to a huge index in the unsigned conversion; both ends are checked
    // before the array is touched.
    if (item.position < 1 || index >= a.values.size())
        throw ItemError("the item is no longer in the Dock");
    PlistValue tile = std::move(a.values[index]);
    a.values.erase(a.values.begin() + qsizetype(index));
    return tile;
}

// Swaps the tile in place, so no other item's position changes.
void DockItems::replace(const DockItem& item, PlistValue tile)
{
    PlistValue& a = sectionArray(item.section);
    const auto index = std::size_t(item.position - 1);
    if (item.position < 1 || index >= a.values.size())
        throw ItemError("the item is no longer in the Dock");
    a.values[index] = std::move(tile);
}

DockItem DockItems::move(const DockItem& item, ItemSection section, const ItemPlace& place)
{
    // Tested while the item is still in the list; once it is taken out, its label could no longer
    // lead to it.
    if ((place.kind == ItemPlace::Kind::after || place.kind == ItemPlace::Kind::before) &&
        find(place.label).place() == item.place())
        throw ItemError(QStringLiteral("\"%1\" cannot be placed beside itself").arg(item.name()).toStdString());
    // The item leaves before the new place is resolved, so a position means where it ends up:
    // moving A to position 3 in A B C D leaves B C D, inserts at index 2 and gives B C A D.
    PlistValue tile = take(item);
    // insert takes over the tile it is given, so putting it back after a failure needs this copy.
    const PlistValue kept = tile;
    try {
        return insert(std::move(tile), section, place);
    } catch (...) {
        // A place that does not exist leaves the item where it was.
        PlistValue& a = sectionArray(item.section);
        // The failed place was refused before the lists changed, so the old index still fits, even
        // when the item was the last one.
        a.values.insert(a.values.begin() + (item.position - 1), kept);
        throw;
    }
}

// Empties one section, or both when none is named, and returns how many tiles went. The section's
// key stays, holding an empty list.
int DockItems::clear(std::optional<ItemSection> section)
{
    int removed = 0;
    for (const auto& s : kSections) {
        if (section && *section != s.value)
            continue;
        // An absent section is skipped, because the editing sectionArray would add it to the
        // domain.
        if (m_domain.find(QString::fromLatin1(sectionKey(s.value)))) {
            PlistValue& a = sectionArray(s.value);
            removed += int(a.values.size());
            a.values.clear();
        }
    }
    return removed;
}

} // namespace baylo
