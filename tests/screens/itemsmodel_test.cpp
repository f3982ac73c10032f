// What a drop or a keyboard step means among the Dock items card's tiles, and the names a tile is known by.
#include "app/screens/models/dockitemsmodel.h"

#include <gtest/gtest.h>

using namespace baylo;

namespace {

constexpr auto apps = ItemSection::apps;
constexpr auto others = ItemSection::others;

} // namespace

// Slots count the gaps of the section dropped into (0: before the first tile); positions count from 1.
TEST(ItemsCard, ADropLandsWhereItsGapIsOnceTheTileHasLeftItsPlace)
{
    const struct {
        TileSpot from;
        ItemSection to;
        int slot;
        std::optional<TileSpot> lands;
    } cases[] = {
        {{apps, 2}, apps, 2, std::nullopt}, // the gap before itself
        {{apps, 2}, apps, 3, std::nullopt}, // the gap after itself
        {{apps, 2}, apps, 0, TileSpot{apps, 1}},     {{apps, 2}, apps, 1, TileSpot{apps, 2}},
        {{apps, 2}, apps, 4, TileSpot{apps, 4}}, // past the next tile: it moves up one
        {{apps, 0}, apps, 5, TileSpot{apps, 5}}, // the end of five
        {{apps, 2}, others, 0, TileSpot{others, 1}}, {{others, 0}, apps, 3, TileSpot{apps, 4}},
        {{apps, 0}, apps, -1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dropSpot(c.from, c.to, c.slot), c.lands)
            << sectionWord(c.from.section).toStdString() << c.from.index << " to " << c.slot;
}

// Steps stay in the section until its end, then cross the divider; the Dock's ends stop them.
TEST(ItemsCard, AStepCrossesTheDividerAtASectionsEnd)
{
    const struct {
        TileSpot from;
        int delta;
        std::optional<TileSpot> lands;
    } cases[] = {
        {{apps, 1}, 1, TileSpot{apps, 2}},   {{apps, 1}, -1, TileSpot{apps, 0}},   {{apps, 0}, -1, std::nullopt},
        {{apps, 3}, 1, TileSpot{others, 0}}, {{others, 0}, -1, TileSpot{apps, 4}}, {{others, 1}, 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stepSpot(c.from, c.delta, 4, 2), c.lands) << c.from.index << " by " << c.delta;
    // An empty section is crossed into at its only place.
    EXPECT_EQ(stepSpot({apps, 0}, 1, 1, 0), (TileSpot{others, 0}));
}

TEST(ItemsCard, TilesAreNamedByLabelAndKind)
{
    DockItem mail{apps, 1, ItemKind::app, "Mail", "/Applications/Mail.app", "com.apple.mail", {}, {}};
    EXPECT_EQ(accessibleNameOf(mail), "Mail, app");
    DockItem spacer{apps, 2, ItemKind::smallSpacer, {}, {}, {}, {}, {}};
    EXPECT_EQ(accessibleNameOf(spacer), "small spacer");
    DockItem link{others, 1, ItemKind::url, "News", {}, {}, "https://news.example/", {}};
    EXPECT_EQ(accessibleNameOf(link), "News, link");
    // The icon theme's names: the app's id, then its name as a program would be called.
    const QStringList names = themeIconNames(mail);
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names.mid(0, 2), (QStringList{"com.apple.mail", "mail"}));
    DockItem downloads{others, 1, ItemKind::folder, "Downloads", "/Users/me/Downloads/", {}, {}, {}};
    EXPECT_EQ(themeIconNames(downloads), (QStringList{"folder-download", "folder"}));
    EXPECT_TRUE(themeIconNames(spacer).isEmpty());
}
