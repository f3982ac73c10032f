/*
 * Checks how a Dock's preference domain is read as items and what edits do to it. The helpers
 * build new items, fill an empty domain with them through tileFor() and insert(), and turn the
 * result back into short text, so that a Dock compares as plain strings. An edit is a callable
 * that is made first and run later on a DockItems, which it changes in place; it returns a change
 * with a label and a message, or throws ItemError. The edit tables give each case a fresh
 * sample(), so no case depends on the one before it.
 */
#include "app/dock/dockitems.h"
#include "app/dock/itemedits.h"
#include "tests/support/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace baylo;

namespace {

// BAYLO_FIXTURES has to be a string literal, because it is joined to the path at compile time.
// EXPECT_TRUE is used since the ASSERT forms cannot return from a function with a value; after a
// failed open the read gives an empty array and the test goes on as failed.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(BAYLO_FIXTURES "/dock/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// One item as a line: "apps 2 app Mail /Applications/Mail.app com.apple.mail".
QString line(const DockItem& i)
{
    QStringList parts{i.place(), kindWord(i.kind), i.name()};
    // Empty fields are left out, so a line's length depends on the item: a small spacer ends after
    // its name, an app without a bundle identifier ends after its path.
    for (const QString& s : {i.path, i.bundleId, i.url})
        if (!s.isEmpty())
            parts.append(s);
    // The options are set for folders and give one more word, such as fan/stack/dateadded. The
    // check must stay, as other kinds have nothing to dereference here.
    if (i.folder)
        parts.append(viewWord(i.folder->view) + '/' + displayWord(i.folder->display) + '/' + sortWord(i.folder->sort));
    return parts.join(' ');
}

QStringList lines(const DockItems& items)
{
    QStringList out;
    for (const DockItem& i : items.items())
        out.append(line(i));
    return out;
}

// The items a row of names stands for: "apps: Safari Mail | others: Downloads".
QString names(const DockItems& items)
{
    QStringList sections;
    for (const ItemSection s : {ItemSection::apps, ItemSection::others}) {
        QStringList n;
        for (const DockItem& i : items.items(s))
            n.append(i.name());
        // An empty section still writes its word, so a Dock emptied of everything reads "apps:  |
        // others: " with both spaces kept. The expected texts rely on that.
        sections.append(sectionWord(s) + ": " + n.join(", "));
    }
    return sections.join(" | ");
}

// The same name gives the same path and bundle identifier each time, which is how a case can add
// Mail again and have it taken for the app already there.
NewItem app(const QString& name)
{
    NewItem i;
    i.kind = ItemKind::app;
    i.label = name;
    i.path = "/Applications/" + name + ".app";
    i.bundleId = "com.example." + name;
    return i;
}

// The folder options stay as a new NewItem has them; a test that cares about them sets them
// through setFolderOptions().
NewItem folder(const QString& name)
{
    NewItem i;
    i.kind = ItemKind::folder;
    i.label = name;
    i.path = "/Users/someone/" + name;
    return i;
}

NewItem webLink(const QString& name, const QString& url)
{
    NewItem i;
    i.kind = ItemKind::url;
    i.label = name;
    i.url = url;
    return i;
}

// apps: Safari, Mail, spacer | others: Downloads, Example
DockItems sample()
{
    // An empty place appends, so the order of the two lists is the order in the Dock: Safari, Mail
    // and the spacer are apps 1 to 3, Downloads and Example others 1 and 2. The positions in the
    // edit tables count on these numbers.
    DockItems items(PlistValue::dict());
    for (const NewItem& i : {app("Safari"), app("Mail"), newSpacer(ItemKind::spacer)})
        items.insert(tileFor(i), ItemSection::apps, {});
    for (const NewItem& i : {folder("Downloads"), webLink("Example", "https://example.com/")})
        items.insert(tileFor(i), ItemSection::others, {});
    return items;
}

// Positions count from 1 within a section: at(2) among the apps puts the new item between Safari
// and Mail.
ItemPlace at(int n) { return {ItemPlace::Kind::position, n, {}}; }
// The label names the neighbour, whatever its section: with no section asked for, an app added
// after Downloads lands in others.
ItemPlace after(const QString& label) { return {ItemPlace::Kind::after, 0, label}; }
ItemPlace before(const QString& label) { return {ItemPlace::Kind::before, 0, label}; }
const ItemPlace beginning{ItemPlace::Kind::beginning, 0, {}};
const ItemPlace end{ItemPlace::Kind::end, 0, {}};
// Position 0 stands for no position, as real ones start at 1, and the section is left open. A
// reference by place does the reverse: an empty label, a number and a section.
ItemRef named(const QString& label) { return {label, 0, {}}; }

} // namespace

// Every kind of tile a Dock holds, from real Dock files: paths from file URLs and from plain paths, labels,
// bundles, folder options, and the label a tile without one is shown by.
TEST(DockItems, EveryTileOfARealDockIsRead)
{
    // Numbers start again at 1 in each section. Spacers have no label of their own and are named
    // by kind, which is why "apps 6 spacer spacer" holds the kind and then the name.
    EXPECT_EQ(lines(DockItems(parsePlistXml(fixture("ventura-xml.plist")))),
              (QStringList{
                  "apps 1 app Notes Ω /Applications/Notes Ω.app com.example.notes-omega",
                  "apps 2 small-spacer small spacer",
                  "apps 3 app Photo Booth 📷 /System/Applications/Photo Booth.app com.apple.PhotoBooth",
                  "apps 4 flex-spacer flexible spacer",
                  "apps 5 app Terminal /System/Applications/Utilities/Terminal.app com.apple.Terminal",
                  "apps 6 spacer spacer",
                  "others 1 folder Projekte ÄÖ /Users/someone/Projekte ÄÖ list/folder/datemodified",
              }));
    // The apps in this file give no bundle identifier, so their lines stop at the path.
    EXPECT_EQ(lines(DockItems(parsePlistXml(fixture("old-macos.plist")))),
              (QStringList{
                  "apps 1 app Mail /Applications/Mail.app",
                  "apps 2 app iTunes /Applications/iTunes.app",
                  "others 1 folder Downloads /Users/someone/Downloads fan/stack/dateadded",
              }));
}

// Each edit on the same Dock: where the items end up, and the label the history and the log give the change.
// An edit that finds nothing to do leaves no label and the Dock as it was.
TEST(DockItems, EditsPutItemsWhereTheyWereAskedFor)
{
    const QString unchanged = names(sample());
    // With three apps the places to add at run from 1 to 4, so at(4) appends. A replacement
    // without a place takes over the old item's one: Notes for Mail becomes apps 2. An item may
    // replace itself, which then acts as a move.
    const struct {
        const char* what;
        ItemEdit edit;
        const char* after; // nullptr: unchanged
        const char* label; // "": nothing changed
    } cases[] = {
        {"an app at the end of apps", addItem(app("Notes"), {}, {}),
         "apps: Safari, Mail, spacer, Notes | others: Downloads, Example", "Add Notes"},
        {"a folder at the end of others", addItem(folder("Docs"), {}, {}),
         "apps: Safari, Mail, spacer | others: Downloads, Example, Docs", "Add Docs"},
        {"a link to others", addItem(webLink("News", "https://news.example/"), {}, {}),
         "apps: Safari, Mail, spacer | others: Downloads, Example, News", "Add News"},
        {"a position", addItem(app("Notes"), {}, at(2)),
         "apps: Safari, Notes, Mail, spacer | others: Downloads, Example", "Add Notes"},
        {"one past the last", addItem(app("Notes"), {}, at(4)),
         "apps: Safari, Mail, spacer, Notes | others: Downloads, Example", "Add Notes"},
        {"the beginning", addItem(newSpacer(ItemKind::smallSpacer), {}, beginning),
         "apps: small spacer, Safari, Mail, spacer | others: Downloads, Example", "Add small spacer"},
        {"after an item of the other section", addItem(app("Notes"), {}, after("Downloads")),
         "apps: Safari, Mail, spacer | others: Downloads, Notes, Example", "Add Notes"},
        {"before, a label in another case", addItem(folder("Docs"), ItemSection::apps, before("mail")),
         "apps: Safari, Docs, Mail, spacer | others: Downloads, Example", "Add Docs"},
        {"a section asked for", addItem(app("Notes"), ItemSection::others, beginning),
         "apps: Safari, Mail, spacer | others: Notes, Downloads, Example", "Add Notes"},
        {"an app already there", addItem(app("Mail"), {}, {}), nullptr, ""},
        {"a link already there", addItem(webLink("Other name", "https://example.com/"), {}, {}), nullptr, ""},
        {"replacing, in its place", addItem(app("Notes"), {}, {}, named("Mail")),
         "apps: Safari, Notes, spacer | others: Downloads, Example", "Replace Mail with Notes"},
        {"replacing itself, to a new place", addItem(app("Mail"), {}, beginning, named("Mail")),
         "apps: Mail, Safari, spacer | others: Downloads, Example", "Replace Mail with Mail"},
        {"remove by label", removeItem(named("Mail")), "apps: Safari, spacer | others: Downloads, Example",
         "Remove Mail"},
        {"remove by position", removeItem({{}, 3, ItemSection::apps}),
         "apps: Safari, Mail | others: Downloads, Example", "Remove spacer"},
        {"remove a section", removeAll(ItemSection::others), "apps: Safari, Mail, spacer | others: ", "Remove 2 items"},
        {"remove all", removeAll({}), "apps:  | others: ", "Remove 5 items"},
        {"move to a position", moveItem(named("spacer"), {}, at(1)), nullptr, "-"},
        {"move by position number", moveItem(named("Mail"), {}, at(1)),
         "apps: Mail, Safari, spacer | others: Downloads, Example", "Move Mail to apps 1"},
        {"move to the end", moveItem(named("Safari"), {}, end),
         "apps: Mail, spacer, Safari | others: Downloads, Example", "Move Safari to the end of apps"},
        {"move across", moveItem(named("Safari"), {}, after("downloads")),
         "apps: Mail, spacer | others: Downloads, Safari, Example", "Move Safari after Downloads"},
        {"move to the other section's start", moveItem(named("Example"), ItemSection::apps, beginning),
         "apps: Example, Safari, Mail, spacer | others: Downloads", "Move Example to the beginning of apps"},
        {"move where it is", moveItem(named("Mail"), {}, after("Safari")), nullptr, ""},
    };
    for (const auto& c : cases) {
        // The row marked "-" throws instead of returning a change, so running it here would end
        // the test before the rows after it.
        if (QLatin1String(c.label) == QLatin1String("-"))
            continue; // a spacer has no label to name it by: see the refusals
        DockItems items = sample();
        const ItemChange change = c.edit(items);
        EXPECT_EQ(names(items), c.after ? QString::fromUtf8(c.after) : unchanged) << c.what;
        EXPECT_EQ(change.label, QString::fromUtf8(c.label)) << c.what;
        // A message is expected of the edits that do nothing too, where the label is empty.
        EXPECT_FALSE(change.message.isEmpty()) << c.what;
    }
}

// What a Dock cannot take is refused and the Dock stays whole: no such item, a label two items share, a
// place that does not exist, an item beside itself, a replacement already elsewhere.
TEST(DockItems, WhatCannotBeDoneChangesNothing)
{
    // The additions become others 3 and 4 and apps 4. The label "mail" differs from the sample's
    // Mail in case alone, while the two Notes are spelled the same.
    DockItems twins = sample();
    twins.insert(tileFor(app("mail")), ItemSection::others, {});
    twins.insert(tileFor(app("Notes")), ItemSection::others, {});
    twins.insert(tileFor(app("Notes")), ItemSection::apps, {});
    // The exact label comes first; two items that share it are named by their places.
    EXPECT_EQ(twins.find("mail").place(), "others 3");
    EXPECT_EQ(twins.find("Mail").place(), "apps 2");
    // No label is spelled MAIL, so case is ignored, and the section leaves out the "mail" in
    // others.
    EXPECT_EQ(twins.find("MAIL", ItemSection::apps).place(), "apps 2");
    // Caught by hand rather than with EXPECT_THROW, because the text of the error matters as well.
    try {
        (void)twins.find("notes");
        ADD_FAILURE() << "two items called Notes";
    } catch (const ItemError& e) {
        // The places are listed apps first, although the Notes in others was inserted earlier.
        EXPECT_NE(std::string(e.what()).find("apps 4, others 4"), std::string::npos) << e.what();
    }

    // Limits differ by one between adding and naming: with three apps, 4 is a place to add at but
    // holds no item to remove, and 5 is past both. Others holds two items, so moving Mail there at
    // 4 is one too far.
    const struct {
        const char* what;
        ItemEdit edit;
    } cases[] = {
        {"no such item", removeItem(named("Maps"))},
        {"a spacer by a label", moveItem(named("spacer"), {}, at(1))},
        {"a position past the end", addItem(app("Notes"), {}, at(5))},
        {"no item there", removeItem({{}, 4, ItemSection::apps})},
        {"beside an item that is not there", addItem(app("Notes"), {}, after("Maps"))},
        {"moved past the end", moveItem(named("Mail"), ItemSection::others, at(4))},
        {"moved beside itself", moveItem(named("Mail"), {}, after("mail"))},
        {"replacing what is not there", addItem(app("Notes"), {}, {}, named("Maps"))},
        {"a replacement already elsewhere", addItem(app("Safari"), {}, {}, named("Mail"))},
    };
    for (const auto& c : cases) {
        DockItems items = sample();
        // The domain is kept from before the edit, so the comparison also covers what names() does
        // not show. An edit has to finish its checks before it changes anything.
        const PlistValue domain = items.domain();
        EXPECT_THROW((void)c.edit(items), ItemError) << c.what;
        EXPECT_EQ(items.domain(), domain) << c.what;
    }
}

// What a path or URL becomes, and what no Dock can hold refused before anything runs.
TEST(DockItems, PathsAndUrlsBecomeItems)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Bare.app gets no Info.plist, so it stands for an app whose bundle identifier cannot be
    // found.
    QDir(root).mkpath("Tools.app/Contents");
    QDir(root).mkpath("Bare.app");
    QDir(root).mkpath("My Folder");
    QFile info(root + "/Tools.app/Contents/Info.plist");
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
               "<string>org.example.tools</string></dict></plist>");
    // Closing writes out the buffered text, which must be on disk before newItemFor() looks at the
    // bundle.
    info.close();
    QFile note(root + "/note.txt");
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();

    // The directory's name is known only when the test runs, so the expected lines carry {root} in
    // its place.
    const struct {
        QString given;
        QString label;
        const char* made; // line() of the new item at apps 1
    } made[] = {
        {root + "/Tools.app/", {}, "app Tools {root}/Tools.app org.example.tools"},
        {root + "/Bare.app", "Mine", "app Mine {root}/Bare.app"},
        {root + "/My Folder", {}, "folder My Folder {root}/My Folder automatic/stack/name"},
        {root + "/./My Folder/../note.txt", {}, "file note.txt {root}/note.txt"},
        {QUrl::fromLocalFile(root + "/My Folder").toString(),
         {},
         "folder My Folder {root}/My Folder automatic/stack/name"},
        {"https://example.com/a b", {}, "url https://example.com/a b https://example.com/a%20b"},
        {"mailto:someone@example.com", "Write", "url Write mailto:someone@example.com"},
    };
    for (const auto& c : made) {
        DockItems items(PlistValue::dict());
        // Put into apps whatever its kind, so that each expected line can start with "apps 1".
        items.insert(tileFor(newItemFor(c.given, c.label)), ItemSection::apps, {});
        EXPECT_EQ(line(items.items().first()), "apps 1 " + QString::fromUtf8(c.made).replace("{root}", root))
            << c.given.toStdString();
    }

    // The list's type is spelled out because nested braces give the loop nothing to deduce it
    // from. An empty label means none was given and is accepted elsewhere, while one of blanks is
    // refused.
    for (const auto& [given, label] : std::initializer_list<std::pair<QString, QString>>{
             {root + "/Missing.app", {}},
             {"", {}},
             {"http://", {}},
             {"https://exa mple.com", {}},
             {root + "/note.txt\n", {}},
             {root + "/note.txt", "two\nlines"},
             {root + "/note.txt", "   "},
             {root + "/note.txt", "bell\a"},
         })
        EXPECT_THROW((void)newItemFor(given, label), ItemInputError) << given.toStdString() << label.toStdString();
}

// A folder's options change in its own tile, which keeps its place and whatever else it holds; an item that
// is not a folder is refused, and options it has already change nothing.
TEST(DockItems, AFoldersOptionsChangeInItsTile)
{
    DockItems items = sample();
    const FolderOptions grid{FolderView::grid, FolderDisplay::folder, FolderSort::dateAdded};
    // The first call makes the edit, the second runs it on items.
    const ItemChange change = setFolderOptions(named("Downloads"), grid)(items);
    EXPECT_EQ(change.label, "Show Downloads as grid, folder, by dateadded");
    EXPECT_EQ(lines(items).filter("Downloads"),
              QStringList{"others 1 folder Downloads /Users/someone/Downloads grid/folder/dateadded"});
    EXPECT_EQ(names(items), names(sample()));

    EXPECT_TRUE(setFolderOptions(named("Downloads"), grid)(items).label.isEmpty());
    // Taken after the first change, so a refused edit must leave the new grid options in place
    // too.
    const PlistValue before = items.domain();
    EXPECT_THROW((void)setFolderOptions(named("Mail"), grid)(items), ItemError);
    EXPECT_EQ(items.domain(), before);
}
