#pragma once

#include "app/dock/dockitems.h"

#include <functional>
#include <optional>

// The changes a person asks of the Dock's items, as edits the item editor runs on the domain it just read:
// each finds its items there, so a Dock that changed since the request was made is edited as it is now.

namespace baylo {

// What an edit of the items did: `label` names the change in the history and the log ("Add Safari"),
// `message` is what the person reads. No label: nothing needed changing.
struct ItemChange {
    QString label;
    QString message;
};
// Changes the items it is given, or throws ItemError (nothing changes then).
using ItemEdit = std::function<ItemChange(DockItems&)>;

// A request that cannot be right whatever the Dock holds (a path that does not exist, a malformed URL, a
// label with a line break): refused before anything runs.
class ItemInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The item for a path (an app, a folder or a file that exists; relative to the working folder) or a URL
// (scheme://…, mailto:…). An app's bundle identifier comes from its Info.plist when that is XML; the Dock finds
// it itself otherwise. Throws ItemInputError.
[[nodiscard]] NewItem newItemFor(const QString& pathOrUrl, const QString& label = {});
[[nodiscard]] NewItem newSpacer(ItemKind kind);
// Throws ItemInputError for a label that is empty or holds a control character.
void checkLabel(const QString& label);
// "3", "beginning", "end"; throws ItemInputError.
[[nodiscard]] ItemPlace placeNamed(const QString& word);

// One item, by its label or by its position.
struct ItemRef {
    QString label;
    int position = 0; // from 1; used when there is no label
    std::optional<ItemSection> section;

    [[nodiscard]] DockItem in(const DockItems& items) const;
};

// Adds `item` at `place` in `section` (none: apps for an app, a spacer or a URL, others for a folder or a
// file). An item already in the Dock is left there, unless `replacing` names it: then the new one takes its
// place (or `place`, when one is given).
[[nodiscard]] ItemEdit addItem(NewItem item, std::optional<ItemSection> section, std::optional<ItemPlace> place,
                               std::optional<ItemRef> replacing = {});
[[nodiscard]] ItemEdit removeItem(ItemRef ref);
// Every item of `section`, or of both.
[[nodiscard]] ItemEdit removeAll(std::optional<ItemSection> section);
[[nodiscard]] ItemEdit moveItem(ItemRef ref, std::optional<ItemSection> section, ItemPlace place);
// A folder's view, display and sort; refused for an item that is not a folder.
[[nodiscard]] ItemEdit setFolderOptions(ItemRef ref, FolderOptions options);

} // namespace baylo
