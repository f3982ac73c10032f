// The toast's time: each message is shown its full four seconds, whatever was shown before it.
#include "app/screens/models/toasts.h"
#include "tests/support/async.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace baylo;

TEST(Toast, ALaterToastGetsItsFullTimeNotWhatIsLeftOfTheFirst)
{
    ToastModel toasts;
    toasts.show(QStringLiteral("first"));
    test::spin(std::chrono::milliseconds(1500)); // into the first toast's time before the second comes
    EXPECT_EQ(toasts.message(), "first");

    QElapsedTimer shown;
    shown.start();
    toasts.show(Outcome::failure(QStringLiteral("second")));
    EXPECT_TRUE(toasts.error());
    ASSERT_TRUE(test::eventually([&] { return toasts.message().isEmpty(); }));
    EXPECT_GE(shown.elapsed(), std::chrono::milliseconds(ToastModel::kDuration).count())
        << "the first toast's clear cut the second one short";
}
