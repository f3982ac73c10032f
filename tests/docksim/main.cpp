#include "tests/support/isolation.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The Dock's window needs a widget application, and a screen as wide as a laptop's so that a
// factory Dock at 64-px tiles fits its edge without being made smaller.
int main(int argc, char** argv)
{
    if (const auto code = baylo::test::listTestsWhenAsked(argc, argv))
        return *code;
    QTemporaryDir configDir;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && configDir.isValid()) {
        const QString config = configDir.filePath(QStringLiteral("screens.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1440, "height": 900,
                          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            file.close();
            qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
        }
    }
    // The stand-in's own rules are checked under the profile each test chooses: one given to the whole run, to
    // try Baylo on a harder Mac, is not theirs.
    for (const char* knob : {"DOCKSIM_RELAUNCH", "DOCKSIM_WRITEBACK_MS", "DOCKSIM_PREFS_FLUSH_MS"})
        qunsetenv(knob);
    QApplication app(argc, argv);
    if (const auto code = baylo::test::refuseUnisolatedRun(baylo::test::TestNeeds::BAYLO_TEST_NEEDS))
        return *code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
