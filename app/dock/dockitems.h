#pragma once

#include "app/storage/plist.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// The Dock's items: the tiles of `persistent-apps` (left of the divider) and `persistent-others` (right) in
// the domain, read into plain records and changed in place in the domain's property list, which keeps every
// other key and every part of a tile that Baylo does not know.

namespace baylo {

enum class ItemSection { apps, others };
enum class ItemKind { app, file, folder, url, spacer, smallSpacer, flexSpacer };

// A folder's options, numbered as the Dock stores them (`showas`, `displayas`, `arrangement`).
enum class FolderView { automatic = 0, fan = 1, grid = 2, list = 3 };
enum class FolderDisplay { stack = 0, folder = 1 };
enum class FolderSort { name = 1, dateAdded = 2, dateModified = 3, dateCreated = 4, kind = 5 };

struct FolderOptions {
    FolderView view = FolderView::automatic;
    FolderDisplay display = FolderDisplay::stack;
    FolderSort sort = FolderSort::name;
    bool operator==(const FolderOptions&) const = default;
};

// The words of the command line and the JSON for sections, kinds and folder options; nothing for an unknown
// word.
[[nodiscard]] QString sectionWord(ItemSection s);
// The section's key in the Dock's domain: persistent-apps, persistent-others.
[[nodiscard]] const char* sectionKey(ItemSection s);
inline constexpr ItemSection kItemSections[] = {ItemSection::apps, ItemSection::others};
[[nodiscard]] std::optional<ItemSection> sectionNamed(const QString& word);
[[nodiscard]] QString kindWord(ItemKind k);
[[nodiscard]] QString viewWord(FolderView v);
[[nodiscard]] std::optional<FolderView> viewNamed(const QString& word);
[[nodiscard]] QString displayWord(FolderDisplay d);
[[nodiscard]] std::optional<FolderDisplay> displayNamed(const QString& word);
[[nodiscard]] QString sortWord(FolderSort s);
[[nodiscard]] std::optional<FolderSort> sortNamed(const QString& word);
[[nodiscard]] std::optional<ItemKind> spacerNamed(const QString& word); // regular, small, flex
[[nodiscard]] QStringList viewWords();
[[nodiscard]] QStringList displayWords();
[[nodiscard]] QStringList sortWords();
[[nodiscard]] QStringList spacerWords();

[[nodiscard]] inline bool isSpacer(ItemKind k)
{
    return k == ItemKind::spacer || k == ItemKind::smallSpacer || k == ItemKind::flexSpacer;
}

struct DockItem {
    ItemSection section = ItemSection::apps;
    int position = 0; // from 1, within its section
    ItemKind kind = ItemKind::file;
    QString label; // empty for a spacer
    QString path;  // a file, an app or a folder
    QString bundleId;
    QString url;
    std::optional<FolderOptions> folder; // a folder's

    // "Mail", or "small spacer" for a tile that has no label.
    [[nodiscard]] QString name() const;
    // "apps 3"
    [[nodiscard]] QString place() const;
    bool operator==(const DockItem&) const = default;
};

// What a new item is: an app, a file or a folder at a path, a link, or a spacer.
struct NewItem {
    ItemKind kind = ItemKind::app;
    QString label;
    QString path;
    QString bundleId;
    QString url;
    FolderOptions folder;
};
// The tile the Dock stores for `item`.
[[nodiscard]] PlistValue tileFor(const NewItem& item);

// A change the Dock's items cannot take (no such item, a label shared by several, a position past the end);
// what() is the message for the person who asked.
class ItemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where an item goes: a position in a section (from 1; past the last: at the end), or beside an item.
struct ItemPlace {
    enum class Kind { end, beginning, position, after, before };
    Kind kind = Kind::end;
    int position = 0;
    QString label; // after, before
};

// The domain's items, and edits of them in the domain itself.
class DockItems {
public:
    // Throws ItemError when the domain is not a dictionary or a section is not a list.
    explicit DockItems(PlistValue domain);

    [[nodiscard]] const PlistValue& domain() const { return m_domain; }
    [[nodiscard]] QList<DockItem> items() const;
    [[nodiscard]] QList<DockItem> items(ItemSection section) const;
    [[nodiscard]] int count(ItemSection section) const;
    // The section's tiles as the domain holds them; none when the domain has no such key.
    [[nodiscard]] const PlistValue* tiles(ItemSection section) const { return sectionArray(section); }

    // The one item called `label`, in `section` when one is given: the exact label first, else the label
    // whatever its case. Throws ItemError when there is none, or several (naming their places).
    [[nodiscard]] DockItem find(const QString& label, std::optional<ItemSection> section = {}) const;
    // The item already in the Dock for the same path, bundle or URL, if any.
    [[nodiscard]] std::optional<DockItem> sameAs(const NewItem& item) const;
    // The item at `position` of `section`; throws ItemError past the end.
    [[nodiscard]] DockItem at(ItemSection section, int position) const;

    // Puts `tile` at `place` in `section` (or in the section of the item an after/before names). Returns the
    // item where it landed.
    DockItem insert(PlistValue tile, ItemSection section, const ItemPlace& place);
    PlistValue take(const DockItem& item);
    void replace(const DockItem& item, PlistValue tile);
    // Moves an item; returns it where it landed.
    DockItem move(const DockItem& item, ItemSection section, const ItemPlace& place);
    // Removes every item of the sections given; how many went.
    int clear(std::optional<ItemSection> section);

private:
    [[nodiscard]] PlistValue& sectionArray(ItemSection s);
    [[nodiscard]] const PlistValue* sectionArray(ItemSection s) const;
    // The index (from 0) `place` stands for among `section`'s tiles.
    [[nodiscard]] std::pair<ItemSection, int> resolve(ItemSection section, const ItemPlace& place) const;

    PlistValue m_domain;
};

// The one item of `items` called `label`: the exact label first, else the label whatever its case. Throws
// ItemError when there is none, or several (naming their places).
[[nodiscard]] DockItem findItem(const QList<DockItem>& items, const QString& label);

// A tile as any Mac takes it: without what ties it to the Mac it came from (its GUID, the file's bookmark and
// dates), which the Dock there makes again.
[[nodiscard]] PlistValue portableTile(const PlistValue& tile);

// The record of one tile.
[[nodiscard]] DockItem itemOf(const PlistValue& tile, ItemSection section, int position);

} // namespace baylo
