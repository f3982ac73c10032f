/*
 * Asks for the status item through the service interface in Services, with no channel between. An
 * answer carries either a failure text or the item's state, and an empty failure means success.
 * The delegate and the tray are swapped after set-up to reach each failure.
 */
#include "tests/host/hostfixture.h"

#include <QSystemTrayIcon>

using baylo::engine::Services;
using baylo::engine::StatusItem;
using baylo::engine::StatusItemState;
using baylo::test::HostFixture;

class HostStatusItem : public HostFixture {
protected:
    StatusItem::Answer ensureVisible()
    {
        const auto item = Services::instance().statusItem();
        EXPECT_NE(item, nullptr);
        // EXPECT_NE records a missing service but does not stop the function, so the null case
        // still needs a value to return.
        return item ? item->ensureVisible() : StatusItem::Answer{};
    }
};

TEST_F(HostStatusItem, EnsureVisibleAnswersTheSameTwiceWithOneStatusItem)
{
    const StatusItem::Answer first = ensureVisible();
    EXPECT_EQ(first.failure, QString());
    EXPECT_EQ(first.state, (StatusItemState{true, -2.0, true}));

    // Hidden in between: the second call shows it again.
    delegate->statusItem()->hide();
    const StatusItem::Answer second = ensureVisible();
    EXPECT_EQ(second.failure, QString());
    EXPECT_EQ(second.state, first.state);
    EXPECT_TRUE(delegate->statusItem()->isVisible());
    // The delegate must reuse its hidden icon; a replacement would leave two children.
    EXPECT_EQ(delegate->findChildren<QSystemTrayIcon*>().size(), 1);
}

TEST_F(HostStatusItem, WithoutTheAppDelegateItFailsAndDoesNothing)
{
    baylo::host::setApplicationDelegate(nullptr);
    EXPECT_EQ(ensureVisible().failure, QStringLiteral("Baylo app delegate is unavailable"));
    // A delegate of another kind counts as none.
    QObject foreign;
    baylo::host::setApplicationDelegate(&foreign);
    EXPECT_EQ(ensureVisible().failure, QStringLiteral("Baylo app delegate is unavailable"));
    // The real delegate still exists, only unregistered, so it can be asked whether an item was
    // made behind the failure.
    EXPECT_EQ(delegate->statusItem(), nullptr);
}

TEST_F(HostStatusItem, WithoutATrayItFailsSoTheWindowStays)
{
    baylo::host::overrideStatusItemsAvailable(false);
    EXPECT_EQ(ensureVisible().failure, QStringLiteral("The desktop has no system tray"));
}
