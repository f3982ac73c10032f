// What a preset row's strip and the edit dialog's list show of a preset's items, read from its file and kept
// until the preset or its file changes.
#include "app/presets/presetindex.h"
#include "app/screens/presets/presetitemsmodel.h"
#include "app/storage/files.h"
#include "tests/presetscreens/presetfixture.h"
#include "tests/support/temphome.h"

#include <gtest/gtest.h>

using namespace baylo;
using baylo::test::ScreenFixture;

namespace {

// A Dock tile as the domain stores it: `type` is its tile-type.
QString tile(const QString& type, const QString& label = {}, const QString& path = {})
{
    // Both spacer types carry an empty tile-data dict, so a label or path passed along with them
    // is dropped.
    if (type == QLatin1String("spacer-tile") || type == QLatin1String("small-spacer-tile"))
        return QStringLiteral("<dict><key>tile-data</key><dict/><key>tile-type</key><string>%1</string></dict>")
            .arg(type);
    if (type == QLatin1String("url-tile"))
        return QStringLiteral("<dict><key>tile-data</key><dict><key>label</key><string>%1</string>"
                              "<key>url</key><dict><key>_CFURLString</key><string>%2</string>"
                              "<key>_CFURLStringType</key><integer>15</integer></dict></dict>"
                              "<key>tile-type</key><string>url-tile</string></dict>")
            .arg(label, path);
    return QStringLiteral("<dict><key>tile-data</key><dict><key>file-data</key><dict>"
                          "<key>_CFURLString</key><string>file://%1/</string>"
                          "<key>_CFURLStringType</key><integer>15</integer></dict>"
                          "<key>file-label</key><string>%2</string></dict>"
                          "<key>tile-type</key><string>%3</string></dict>")
        .arg(path, label, type);
}

QString app(const QString& label) { return tile("file-tile", label, "/Applications/" + label + ".app"); }

// The tiles stand in the file in the order given. Two empty lists still make a well-formed
// property list with two empty arrays, which is how the "empty" case differs from "no file".
QByteArray layout(const QStringList& apps, const QStringList& others)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>persistent-apps</key><array>") +
            apps.join(QString()) + QStringLiteral("</array><key>persistent-others</key><array>") +
            others.join(QString()) + QStringLiteral("</array><key>version</key><integer>1</integer></dict></plist>\n"))
        .toUtf8();
}

// A tile without the key yields an empty string instead of being skipped, so the result is as long
// as `tiles` and a missing field shows up in the comparison.
QStringList names(const QVariantList& tiles, const char* key)
{
    QStringList out;
    for (const QVariant& tile : tiles)
        out << tile.toMap().value(key).toString();
    return out;
}

// The members are built in the order declared and each takes references to earlier ones, so the
// order must stay: gate, dock, presets, model. Destruction runs backwards, and the model goes
// while what it refers to still exists.
struct Library {
    OperationGate gate;
    DockController dock{gate};
    PresetLibrary presets{dock};
    PresetItemsModel model{presets, gate};

    // A preset whose file holds `bytes`; none written when empty.
    Preset add(const QString& id, const QByteArray& bytes)
    {
        // The record says 0 apps whatever the file holds, so app names the model reports can't
        // have come from the record.
        const Preset preset(id, "Preset " + id, "2024-07-03T09:05:07.000", 0, Tweaks::object());
        EXPECT_TRUE(QDir().mkpath(presetFolder()));
        // The file is written before the preset is listed, so it is already there for a read that
        // starts after the listing.
        if (!bytes.isEmpty())
            replaceFileAtomically(preset.plist(), bytes);
        // setPresets() takes the whole list. Appending to a copy of the current one keeps the
        // presets added earlier.
        QList<Preset> list = presets.presets();
        list.append(preset);
        presets.setPresets(list);
        return preset;
    }
    // Asks for the strip and waits for the read it starts.
    QVariantMap strip(const QString& id)
    {
        // Called only to start the read; what it returns at this point is dropped.
        model.strip(id, model.revision());
        // Unreadable ends the wait as well as ready does, so a broken or absent file doesn't run
        // into the timeout.
        EXPECT_TRUE(ScreenFixture::waitUntil([&] { return model.state(id) != PresetItemsModel::State::reading; }));
        return model.strip(id, model.revision());
    }
};

} // namespace

TEST(PresetItems, StripsAndListsFollowWhatTheFileHolds)
{
    QStringList many;
    QStringList manyNames;
    for (int i = 1; i <= 13; ++i) {
        many << app(QStringLiteral("App %1").arg(i));
        manyNames << QStringLiteral("App %1, app").arg(i);
    }
    // One row per file. The strip fields and the dialog fields are checked against the same read,
    // so a row shows how the two views differ: the strip leaves out spacers and the tiles right of
    // the divider, the dialog lists them.
    const struct {
        const char* what;
        QByteArray file;
        PresetItemsModel::State state;
        QStringList icons;
        // Empty while all apps fit. With 13 apps and 8 of them shown it is +5.
        QString more;
        // A readable file without apps says "No apps", while an unreadable one says nothing at
        // all.
        QString accessibleName;
        QStringList apps;   // the dialog's accessible names, in order
        QStringList others; // the same
    } cases[] = {
        {"apps, spacers and others",
         layout({app("Safari"), tile("spacer-tile"), app("Mail"), tile("small-spacer-tile"), app("Notes")},
                {tile("directory-tile", "Downloads", "/Users/me/Downloads"),
                 tile("url-tile", "News", "https://news.example/")}),
         PresetItemsModel::State::ready,
         {"Safari", "Mail", "Notes"},
         "",
         "Apps: Safari, Mail and Notes",
         {"Safari, app", "spacer", "Mail, app", "small spacer", "Notes, app"},
         {"Downloads, folder", "News, link"}},
        {"one app",
         layout({app("Safari")}, {}),
         PresetItemsModel::State::ready,
         {"Safari"},
         "",
         "Apps: Safari",
         {"Safari, app"},
         {}},
        {"empty", layout({}, {}), PresetItemsModel::State::ready, {}, "", "No apps", {}, {}},
        {"as many apps as fit",
         layout(many.first(8), {}),
         PresetItemsModel::State::ready,
         {"App 1", "App 2", "App 3", "App 4", "App 5", "App 6", "App 7", "App 8"},
         "",
         "Apps: App 1, App 2, App 3, App 4, App 5, App 6, App 7 and App 8",
         manyNames.first(8),
         {}},
        {"more apps than fit",
         layout(many, {}),
         PresetItemsModel::State::ready,
         {"App 1", "App 2", "App 3", "App 4", "App 5", "App 6", "App 7", "App 8"},
         "+5",
         "Apps: App 1, App 2, App 3, App 4, App 5, App 6, App 7, App 8 and 5 more",
         manyNames,
         {}},
        {"not a property list",
         "this is not a property list\n",
         PresetItemsModel::State::unreadable,
         {},
         "",
         "",
         {},
         {}},
        {"no file", {}, PresetItemsModel::State::unreadable, {}, "", "", {}, {}},
    };
    test::TempHome home;
    Library library;
    qint64 id = 1700000000000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets an id of its own, the first being 1700000000001, so nothing kept from an
        // earlier case can answer for it.
        const Preset preset = library.add(QString::number(++id), c.file);
        const QVariantMap strip = library.strip(preset.id());
        EXPECT_EQ(library.model.state(preset.id()), c.state);
        // The strip hides both for an unreadable file and for a readable one without apps; only
        // the state tells these apart.
        EXPECT_EQ(strip.value("visible").toBool(), !c.icons.isEmpty());
        EXPECT_EQ(names(strip.value("icons").toList(), "name"), c.icons);
        EXPECT_EQ(strip.value("more").toString(), c.more);
        EXPECT_EQ(strip.value("accessibleName").toString(), c.accessibleName);

        // Asked after strip() has waited for the read, so the dialog's contents are there without
        // another wait.
        const QVariantMap contents = library.model.contents(preset.id(), library.model.revision());
        const bool ready = c.state == PresetItemsModel::State::ready;
        EXPECT_EQ(contents.value("ready").toBool(), ready);
        // The note stands in for the lists: there is text exactly when the contents are not ready.
        EXPECT_EQ(contents.value("note").toString().isEmpty(), ready);
        const QVariantList sections = contents.value("sections").toList();
        // A readable file has both sections even when they are empty, an unreadable one has none.
        // The check must stop the test on failure, because the lines below index into the list.
        ASSERT_EQ(sections.size(), ready ? 2 : 0);
        if (!ready)
            continue;
        EXPECT_EQ(names(sections[0].toMap().value("items").toList(), "accessibleName"), c.apps);
        EXPECT_EQ(names(sections[1].toMap().value("items").toList(), "accessibleName"), c.others);
        EXPECT_EQ(sections[0].toMap().value("empty").toBool(), c.apps.isEmpty());
    }
}

TEST(PresetItems, SpacersAreNamedAndHaveNoLetter)
{
    test::TempHome home;
    Library library;
    const Preset preset = library.add("1700000000001", layout({tile("spacer-tile"), app("Mail")}, {}));
    // The strip itself is not looked at; the call makes sure that the file has been read before
    // contents() is asked.
    library.strip(preset.id());
    const QVariantList apps = library.model.contents(preset.id(), library.model.revision())
                                  .value("sections")
                                  .toList()[0]
                                  .toMap()
                                  .value("items")
                                  .toList();
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps[0].toMap().value("name").toString(), "Spacer");
    EXPECT_TRUE(apps[0].toMap().value("spacer").toBool());
    // A missing key would read as an empty string too, so this holds whether the letter is empty
    // or left out.
    EXPECT_EQ(apps[0].toMap().value("letter").toString(), "");
    EXPECT_EQ(apps[1].toMap().value("letter").toString(), "M");
    EXPECT_EQ(apps[1].toMap().value("kindText").toString(), "app");
}

// A file is read once: asking again answers from what was read, until the record changes or an operation ends
// with the file written again.
TEST(PresetItems, ReadOnceAndAgainOnlyWhenThePresetOrItsFileChanged)
{
    test::TempHome home;
    Library library;
    const Preset preset = library.add("1700000000001", layout({app("Safari")}, {}));
    // The second preset is the control: its file and record stay the same until the list is
    // emptied, so its revision must not move when the first one's does.
    const Preset other = library.add("1700000000002", layout({app("Music")}, {}));
    EXPECT_EQ(names(library.strip(preset.id()).value("icons").toList(), "name"), QStringList{"Safari"});
    EXPECT_EQ(names(library.strip(other.id()).value("icons").toList(), "name"), QStringList{"Music"});
    PresetItemsRevision* own = library.model.revisionOf(preset.id());
    PresetItemsRevision* others = library.model.revisionOf(other.id());
    const int ownBefore = own->value();
    const int othersBefore = others->value();

    // Written behind the model's back: asking again answers from what was read.
    replaceFileAtomically(preset.plist(), layout({app("Mail"), app("Notes")}, {}));
    EXPECT_EQ(names(library.model.strip(preset.id(), own->value()).value("icons").toList(), "name"),
              QStringList{"Safari"});
    EXPECT_EQ(library.model.state(preset.id()), PresetItemsModel::State::ready);
    EXPECT_EQ(own->value(), ownBefore);

    // An operation ends (an edit writes the file after the record): the file is looked at again, and only the
    // rows of that preset ask again.
    ASSERT_FALSE(library.gate.enter().has_value());
    library.gate.leave();
    // There is no wait before this check: the revision has moved by the time leave() returns.
    EXPECT_GT(own->value(), ownBefore);
    EXPECT_EQ(names(library.strip(preset.id()).value("icons").toList(), "name"), (QStringList{"Mail", "Notes"}));
    // The operation's end did not name a preset, yet the one whose file stayed the same keeps both
    // its revision and what was read.
    EXPECT_EQ(others->value(), othersBefore);
    EXPECT_EQ(library.model.state(other.id()), PresetItemsModel::State::ready);

    // A new record (a rename) reads it again; a preset that went is let go of.
    const Preset renamed(preset.id(), "Renamed", preset.date(), 0, Tweaks::object());
    library.presets.setPresets({renamed, other});
    // Dropping is immediate but reading is not: the state stays unread until a strip asks again.
    EXPECT_EQ(library.model.state(preset.id()), PresetItemsModel::State::unread);
    library.strip(preset.id());
    EXPECT_EQ(library.model.state(preset.id()), PresetItemsModel::State::ready);
    library.presets.setPresets({});
    EXPECT_EQ(library.model.state(preset.id()), PresetItemsModel::State::unread);
    // Asking for an id that is not listed gives a hidden strip and starts no read, which the state
    // check after it confirms.
    EXPECT_FALSE(library.model.strip(preset.id(), library.model.revision()).value("visible").toBool());
    EXPECT_EQ(library.model.state(preset.id()), PresetItemsModel::State::unread) << "a preset no longer listed";
}
