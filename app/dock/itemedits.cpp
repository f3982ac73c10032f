/*
 * Turns typed paths, URLs, labels and place words into checked values, and builds the edits that
 * change a DockItems later. Each factory returns a lambda holding copies of its arguments, so a
 * reference is looked up only when the edit runs, in the items it is given then. An edit that
 * finds nothing to do returns an empty label with a message; otherwise it returns a label and a
 * message for what it did. Input that is wrong by itself throws ItemInputError before there is an
 * edit, while a clash with the Dock's items throws ItemError from inside one.
 */
#include "app/dock/itemedits.h"

#include "app/storage/files.h"
#include "app/storage/text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace baylo {

namespace {

[[noreturn]] void refuse(const QString& why) { throw ItemInputError(why.toStdString()); }

bool hasControl(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return isControlCharacter(c); });
}

// Whether `text` starts with a URL's scheme ("https:", "mailto:"); a path never does on a Mac.
bool hasScheme(const QString& text)
{
    // No slash may stand before the colon, so "/tmp/a:b" stays a path while "mailto:x" counts as a
    // URL.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(text).hasMatch();
}

// A best effort: whatever the read or the parse throws ends as an empty identifier, so an
// unreadable Info.plist never stops an app from being added.
QString bundleIdOf(const QString& appPath)
{
    try {
        const QByteArray info =
            readLimitedFile(appPath + QStringLiteral("/Contents/Info.plist"), 4 * 1024 * 1024, "an app's Info.plist");
        return parsePlistXml(info).textOf(u"CFBundleIdentifier");
    } catch (const std::exception&) {
        return {}; // a binary one, or none: the Dock finds the bundle from the path
    }
}

QString capitalised(QString text)
{
    // Indexing an empty string would be out of range, so it is returned as it is.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString nameOf(const NewItem& item)
{
    if (!item.label.isEmpty())
        return item.label;
    // A spacer carries no label, so a blank DockItem of the same kind supplies the name to show.
    DockItem shown;
    shown.kind = item.kind;
    return shown.name();
}

// Used only when a request names no section: folders, files and URLs go to others, the remaining
// kinds to apps.
ItemSection defaultSection(ItemKind kind)
{
    return kind == ItemKind::folder || kind == ItemKind::file || kind == ItemKind::url ? ItemSection::others
                                                                                       : ItemSection::apps;
}

// "after Safari", "to apps 3", "to the end of others"
QString whereText(const DockItems& items, const ItemPlace& place, const DockItem& landed)
{
    switch (place.kind) {
    case ItemPlace::Kind::after:
        return QStringLiteral("after ") + items.find(place.label).name();
    case ItemPlace::Kind::before:
        return QStringLiteral("before ") + items.find(place.label).name();
    case ItemPlace::Kind::beginning:
        return QStringLiteral("to the beginning of ") + sectionWord(landed.section);
    case ItemPlace::Kind::end:
        return QStringLiteral("to the end of ") + sectionWord(landed.section);
    // Reports where the item landed rather than the number that was asked for.
    case ItemPlace::Kind::position:
        break;
    }
    return QStringLiteral("to ") + landed.place();
}

} // namespace

void checkLabel(const QString& label)
{
    // Trimming is for this test only: a label of spaces is refused, but " Mail " passes and keeps
    // its spaces.
    if (label.trimmed().isEmpty())
        refuse(QStringLiteral("a label needs a character that shows"));
    if (hasControl(label))
        refuse(QStringLiteral("a label is one line of text, without control characters"));
}

NewItem newItemFor(const QString& pathOrUrl, const QString& label)
{
    if (!label.isEmpty())
        checkLabel(label);
    if (pathOrUrl.isEmpty())
        refuse(QStringLiteral("name the app, folder or file by its path, or give a URL"));
    if (hasControl(pathOrUrl))
        refuse(QStringLiteral("a path or URL is one line of text, without control characters"));
    NewItem item;
    item.label = label;
    QString path = pathOrUrl;
    if (hasScheme(pathOrUrl)) {
        // Tolerant parsing accepts small slips such as a space, and the full encoding below stores
        // them escaped: "a b" becomes "a%20b".
        const QUrl url(pathOrUrl, QUrl::TolerantMode);
        if (!url.isValid())
            refuse(QStringLiteral("\"%1\" is not a URL: %2").arg(pathOrUrl, url.errorString()));
        // A file URL goes on as a plain path, so it gets the same existence check and the same
        // choice of app, folder or file.
        if (url.isLocalFile()) {
            path = url.toLocalFile();
        } else {
            // These schemes mean nothing without a host, yet QUrl can call such a URL valid;
            // "mailto:" has no host and must pass.
            static const QStringList needHost = {QStringLiteral("http"), QStringLiteral("https"),
                                                 QStringLiteral("ftp")};
            if (needHost.contains(url.scheme().toLower()) && url.host().isEmpty())
                refuse(QStringLiteral("\"%1\" names no host").arg(pathOrUrl));
            item.kind = ItemKind::url;
            item.url = url.toString(QUrl::FullyEncoded);
            if (item.label.isEmpty())
                item.label = pathOrUrl;
            return item;
        }
    }
    // Cleaning also drops a trailing slash. With it, "/Applications/Safari.app/" would have an
    // empty file name and no suffix, and would be taken for a plain folder.
    const QFileInfo file(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    if (!file.exists())
        refuse(QStringLiteral("nothing is at %1; give the path of an app, a folder or a file, or a URL")
                   .arg(file.absoluteFilePath()));
    item.path = file.absoluteFilePath();
    // An app is a folder with the suffix "app" in either case; a plain file of that name stays a
    // file.
    if (file.isDir() && file.suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0) {
        item.kind = ItemKind::app;
        item.bundleId = bundleIdOf(item.path);
        // Only the last suffix goes: "Tool 2.1.app" is labelled "Tool 2.1".
        if (item.label.isEmpty())
            item.label = file.completeBaseName();
    } else {
        item.kind = file.isDir() ? ItemKind::folder : ItemKind::file;
        // The root folder "/" has no file name, so its path serves as the label.
        if (item.label.isEmpty())
            item.label = file.fileName().isEmpty() ? item.path : file.fileName();
    }
    return item;
}

NewItem newSpacer(ItemKind kind)
{
    NewItem item;
    item.kind = kind;
    return item;
}

ItemPlace placeNamed(const QString& word)
{
    if (word.compare(QLatin1String("beginning"), Qt::CaseInsensitive) == 0)
        return {ItemPlace::Kind::beginning, 0, {}};
    if (word.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0)
        return {ItemPlace::Kind::end, 0, {}};
    bool ok = false;
    const int n = word.toInt(&ok);
    // "0", "-2", "3x" and a number too big for an int all end here. There is no upper limit, since
    // the number of items is not known yet.
    if (!ok || n < 1)
        refuse(QStringLiteral("a position is a number from 1, beginning or end, not \"%1\"").arg(word));
    return {ItemPlace::Kind::position, n, {}};
}

DockItem ItemRef::in(const DockItems& items) const
{
    // A label wins over a position. Without a section, a position counts in apps, so 3 alone means
    // the third app.
    if (!label.isEmpty())
        return items.find(label, section);
    return items.at(section.value_or(ItemSection::apps), position);
}

ItemEdit addItem(NewItem item, std::optional<ItemSection> section, std::optional<ItemPlace> place,
                 std::optional<ItemRef> replacing)
{
    return [=](DockItems& items) -> ItemChange {
        const QString name = nameOf(item);
        // Looked up before anything changes, so both the early return and the refusal below leave
        // the items untouched.
        const std::optional<DockItem> same = items.sameAs(item);
        if (!replacing) {
            if (same)
                return {{}, QStringLiteral("%1 is in the Dock already (%2)").arg(same->name(), same->place())};
            const ItemSection target = section.value_or(defaultSection(item.kind));
            (void)items.insert(tileFor(item), target, place.value_or(ItemPlace{}));
            return {QStringLiteral("Add ") + name, capitalised(name) + QStringLiteral(" added")};
        }
        const DockItem old = replacing->in(items);
        // A match in the very place being replaced is allowed, so an item can be replaced by
        // itself, for instance under a new label.
        if (same && same->place() != old.place())
            throw ItemError(QStringLiteral("%1 is in the Dock already (%2); remove it first, or replace that one")
                                .arg(same->name(), same->place())
                                .toStdString());
        // The old item goes first, so a new position counts without it: replacing A in A, B, C at
        // position 2 counts in B, C.
        if (place || section) {
            (void)items.take(old);
            (void)items.insert(tileFor(item), section.value_or(old.section), place.value_or(ItemPlace{}));
        } else {
            items.replace(old, tileFor(item));
        }
        return {QStringLiteral("Replace %1 with %2").arg(old.name(), name),
                QStringLiteral("%1 replaced with %2").arg(capitalised(old.name()), name)};
    };
}

ItemEdit removeItem(ItemRef ref)
{
    return [=](DockItems& items) -> ItemChange {
        // A copy, so its name can still be told once the tile is gone.
        const DockItem item = ref.in(items);
        (void)items.take(item);
        return {QStringLiteral("Remove ") + item.name(), capitalised(item.name()) + QStringLiteral(" removed")};
    };
}

ItemEdit removeAll(std::optional<ItemSection> section)
{
    return [=](DockItems& items) -> ItemChange {
        const int n = items.clear(section);
        if (n == 0)
            return {{}, QStringLiteral("There were no items to remove")};
        const QString count = n == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(n);
        return {QStringLiteral("Remove ") + count, count + QStringLiteral(" removed")};
    };
}

ItemEdit moveItem(ItemRef ref, std::optional<ItemSection> section, ItemPlace place)
{
    return [=](DockItems& items) -> ItemChange {
        const DockItem item = ref.in(items);
        const DockItem landed = items.move(item, section.value_or(item.section), place);
        // The move has already run; landing on the same section and number means the order is as
        // before, and the empty label reports no change.
        if (landed.place() == item.place())
            return {{}, QStringLiteral("%1 is there already (%2)").arg(capitalised(item.name()), item.place())};
        const QString where = whereText(items, place, landed);
        return {QStringLiteral("Move %1 %2").arg(item.name(), where),
                QStringLiteral("%1 moved %2").arg(capitalised(item.name()), where)};
    };
}

ItemEdit setFolderOptions(ItemRef ref, FolderOptions options)
{
    return [=](DockItems& items) -> ItemChange {
        const DockItem item = ref.in(items);
        // This check and the next come before the tile is taken out, so leaving here needs nothing
        // put back.
        if (item.kind != ItemKind::folder)
            throw ItemError(QStringLiteral("%1 is not a folder").arg(capitalised(item.name())).toStdString());
        if (item.folder == options)
            return {{}, QStringLiteral("%1 shows that way already").arg(capitalised(item.name()))};
        // The tile itself, so that whatever else the Dock keeps in it stays.
        PlistValue tile = items.take(item);
        PlistValue* data = tile.find(u"tile-data");
        // The tile is already out of the items, so it must go back before the throw. Its old
        // position still fits: the fourth of six, taken out and inserted at 4, is fourth again.
        if (!data || data->type != PlistValue::Type::dict) {
            (void)items.insert(std::move(tile), item.section, {ItemPlace::Kind::position, item.position, {}});
            throw ItemError(QStringLiteral("%1 has no folder data").arg(capitalised(item.name())).toStdString());
        }
        // The enum values are stored as they are, so renumbering them would change what is written
        // to the Dock's settings.
        data->set(QStringLiteral("showas"), PlistValue::integer(qint64(options.view)));
        data->set(QStringLiteral("displayas"), PlistValue::integer(qint64(options.display)));
        data->set(QStringLiteral("arrangement"), PlistValue::integer(qint64(options.sort)));
        (void)items.insert(std::move(tile), item.section, {ItemPlace::Kind::position, item.position, {}});
        const QString how = QStringLiteral("%1, %2, by %3")
                                .arg(viewWord(options.view), displayWord(options.display), sortWord(options.sort));
        return {QStringLiteral("Show %1 as %2").arg(item.name(), how),
                QStringLiteral("%1 shows as %2").arg(capitalised(item.name()), how)};
    };
}

} // namespace baylo
