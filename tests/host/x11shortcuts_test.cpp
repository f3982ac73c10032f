// Global shortcuts on X11, on a display of the test's own (Xvfb): a grabbed key pressed through XTest reaches the
// app library as an activation, a key another client holds is reported and left whole, and a cleared key is free
// for others. The other clients are plain xcb connections of this process: to the server, clients like any other.
#include "engine/services.h"
#include "host/globalshortcuts.h"
#include "tests/support/isolation.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <array>
#include <memory>

using namespace baylo;

namespace {

constexpr int kSkipped = 77;
constexpr uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
constexpr std::array<uint16_t, 4> kLocks{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Another program on the same display.
class OtherClient {
public:
    OtherClient()
        : m_c(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_c); }

    // The key that types `sym` on this display's keyboard.
    xcb_keycode_t keycode(xcb_keysym_t sym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&free)> reply(
            xcb_get_keyboard_mapping_reply(m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, uint8_t(count)),
                                           nullptr),
            &free);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
        for (int i = 0; i < count; ++i)
            if (syms[i * reply->keysyms_per_keycode] == sym)
                return xcb_keycode_t(setup->min_keycode + i);
        return 0;
    }

    // Whether the server let this client grab the key with these modifiers.
    bool grab(xcb_keycode_t code, uint16_t modifiers)
    {
        xcb_generic_error_t* error = xcb_request_check(
            m_c, xcb_grab_key_checked(m_c, 0, m_root, modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        free(error);
        return !error;
    }
    void ungrab(xcb_keycode_t code, uint16_t modifiers)
    {
        xcb_ungrab_key(m_c, code, m_root, modifiers);
        xcb_flush(m_c);
    }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
};

bool pressKeys(const QStringList& keys)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
    return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
}

class X11Shortcuts : public ::testing::Test {
protected:
    std::shared_ptr<engine::GlobalShortcuts> shortcuts = host::desktopGlobalShortcuts();
    QSignalSpy activated{engine::Services::instance().events(), &engine::HostEvents::shortcutActivated};
    OtherClient other;
};

} // namespace

TEST_F(X11Shortcuts, AGrabbedKeyPressedAnywhereActivatesItsActionWhateverTheLocks)
{
    ASSERT_TRUE(shortcuts->unavailableReason().isEmpty()) << shortcuts->unavailableReason().toStdString();
    ASSERT_EQ(shortcuts->bind("toggle-mode", "Ctrl+Alt+M").result, engine::GlobalShortcuts::Result::bound);
    ASSERT_EQ(shortcuts->bind("undo", "F7").result, engine::GlobalShortcuts::Result::bound);

    ASSERT_TRUE(pressKeys({"ctrl+alt+m"}));
    ASSERT_TRUE(activated.wait(10000));
    EXPECT_EQ(activated.takeFirst().at(0).toString(), "toggle-mode");

    // With Caps Lock on, the same keys still do.
    ASSERT_TRUE(pressKeys({"Caps_Lock", "F7", "Caps_Lock"}));
    ASSERT_TRUE(activated.wait(10000));
    EXPECT_EQ(activated.takeFirst().at(0).toString(), "undo");

    // Rebinding moves the action to the new keys and lets the old ones go.
    ASSERT_EQ(shortcuts->bind("toggle-mode", "Ctrl+Alt+N").result, engine::GlobalShortcuts::Result::bound);
    EXPECT_TRUE(other.grab(other.keycode('m'), kCtrlAlt));
    ASSERT_TRUE(pressKeys({"ctrl+alt+n"}));
    ASSERT_TRUE(activated.wait(10000));
    EXPECT_EQ(activated.takeFirst().at(0).toString(), "toggle-mode");
    shortcuts->unbind("toggle-mode");
    shortcuts->unbind("undo");
}

TEST_F(X11Shortcuts, AKeyAnotherProgramHoldsIsReportedTakenAndNothingOfItIsKept)
{
    const xcb_keycode_t t = other.keycode('t');
    ASSERT_NE(t, 0);
    // The other program holds the key only without locks: Baylo's grabs with a lock would succeed on their own.
    ASSERT_TRUE(other.grab(t, kCtrlAlt));
    const engine::GlobalShortcuts::Binding binding = shortcuts->bind("undo", "Ctrl+Alt+T");
    EXPECT_EQ(binding.result, engine::GlobalShortcuts::Result::taken);
    EXPECT_EQ(binding.reason, "Taken by another program");

    other.ungrab(t, kCtrlAlt);
    OtherClient third;
    for (const uint16_t locks : kLocks)
        EXPECT_TRUE(third.grab(t, kCtrlAlt | locks)) << "Baylo kept a grab with locks " << locks;
}

TEST_F(X11Shortcuts, AClearedKeyIsFreeForOtherPrograms)
{
    const xcb_keycode_t k = other.keycode('k');
    ASSERT_EQ(shortcuts->bind("show-window", "Ctrl+Alt+K").result, engine::GlobalShortcuts::Result::bound);
    for (const uint16_t locks : kLocks)
        EXPECT_FALSE(other.grab(k, kCtrlAlt | locks)) << "Baylo holds no grab with locks " << locks;
    shortcuts->unbind("show-window");
    for (const uint16_t locks : kLocks)
        EXPECT_TRUE(other.grab(k, kCtrlAlt | locks)) << "a grab with locks " << locks << " was kept";
}

TEST_F(X11Shortcuts, KeysNoKeyboardHasAreImpossibleWithTheReason)
{
    const engine::GlobalShortcuts::Binding binding = shortcuts->bind("undo", "Ctrl+F24");
    // Xvfb's keyboard has no F24.
    EXPECT_EQ(binding.result, engine::GlobalShortcuts::Result::impossible);
    EXPECT_EQ(binding.reason, "No key of this keyboard types Ctrl+F24");
}

int main(int argc, char** argv)
{
    if (const auto code = test::listTestsWhenAsked(argc, argv))
        return *code;
    for (const char* tool : {"Xvfb", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("Skipped: %s is not installed (scripts/setup installs it)\n", tool);
            return kSkipped;
        }
    // A display of its own, numbered by the server itself: other tests start theirs at the same time.
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    QByteArray number;
    while (!number.contains('\n') && xvfb.waitForReadyRead(30000))
        number += xvfb.readAllStandardOutput();
    if (number.trimmed().isEmpty()) {
        std::printf("Xvfb did not start: %s\n", xvfb.readAllStandardError().constData());
        return 1;
    }
    qputenv("DISPLAY", ":" + number.trimmed());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XDG_SESSION_TYPE");
    int status = 0;
    {
        QGuiApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return status;
}
