#include "host/globalshortcuts.h"

#include "app/core/shortcuts.h"
#include "host/logging.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QMap>

#include <xcb/xcb.h>

#include <array>
#include <memory>

namespace baylo::host {

namespace {

// A grab names the modifiers exactly, so each key is grabbed once for every state of the locks that change what
// a key types but not what a person means: Caps Lock and Num Lock (Mod2 on every common layout).
constexpr std::array<uint16_t, 4> kLockStates{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr uint16_t kMeaningful = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
constexpr uint8_t kBadAccess = 10; // another client has the grab

struct KeySym {
    Qt::Key key;
    xcb_keysym_t sym;
};

// The X keysyms of the keys the shortcuts take other than letters, digits and F-keys (from X11/keysymdef.h).
constexpr std::array kKeySyms{
    KeySym{Qt::Key_Space, 0x0020},     KeySym{Qt::Key_Return, 0xff0d},     KeySym{Qt::Key_Backspace, 0xff08},
    KeySym{Qt::Key_Delete, 0xffff},    KeySym{Qt::Key_Insert, 0xff63},     KeySym{Qt::Key_Home, 0xff50},
    KeySym{Qt::Key_End, 0xff57},       KeySym{Qt::Key_PageUp, 0xff55},     KeySym{Qt::Key_PageDown, 0xff56},
    KeySym{Qt::Key_Left, 0xff51},      KeySym{Qt::Key_Up, 0xff52},         KeySym{Qt::Key_Right, 0xff53},
    KeySym{Qt::Key_Down, 0xff54},      KeySym{Qt::Key_Minus, 0x002d},      KeySym{Qt::Key_Equal, 0x003d},
    KeySym{Qt::Key_BracketLeft, 0x5b}, KeySym{Qt::Key_BracketRight, 0x5d}, KeySym{Qt::Key_Semicolon, 0x3b},
    KeySym{Qt::Key_Apostrophe, 0x27},  KeySym{Qt::Key_Comma, 0x2c},        KeySym{Qt::Key_Period, 0x2e},
    KeySym{Qt::Key_Slash, 0x2f},       KeySym{Qt::Key_Backslash, 0x5c},    KeySym{Qt::Key_QuoteLeft, 0x60},
};

xcb_keysym_t keysymFor(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return xcb_keysym_t('a' + (key - Qt::Key_A)); // the unshifted level holds the small letter
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return xcb_keysym_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return xcb_keysym_t(0xffbe + (key - Qt::Key_F1));
    for (const KeySym& k : kKeySyms)
        if (k.key == key)
            return k.sym;
    return 0;
}

uint16_t modifierMask(Qt::KeyboardModifiers modifiers)
{
    uint16_t mask = 0;
    if (modifiers.testFlag(Qt::ControlModifier))
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers.testFlag(Qt::AltModifier))
        mask |= XCB_MOD_MASK_1;
    if (modifiers.testFlag(Qt::ShiftModifier))
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers.testFlag(Qt::MetaModifier))
        mask |= XCB_MOD_MASK_4; // Super, where the common layouts put it
    return mask;
}

class X11Shortcuts final : public engine::GlobalShortcuts, public QAbstractNativeEventFilter {
public:
    X11Shortcuts(xcb_connection_t* connection, xcb_window_t root)
        : m_c(connection)
        , m_root(root)
    {
    }

    ~X11Shortcuts() override
    {
        // Once the application is gone, so is its connection, and the server dropped its grabs with it.
        if (!qApp)
            return;
        for (const QString& action : m_grabs.keys())
            unbind(action);
    }

    [[nodiscard]] QString unavailableReason() const override { return {}; }

    Binding bind(const QString& action, const QString& keys) override
    {
        unbind(action);
        const auto parsed = parseShortcut(keys);
        if (const auto* problem = std::get_if<QString>(&parsed))
            return {Result::impossible, *problem};
        const ShortcutKeys shortcut = std::get<ShortcutKeys>(parsed);
        const xcb_keycode_t code = keycodeFor(keysymFor(shortcut.key));
        if (code == 0)
            return {Result::impossible, QStringLiteral("No key of this keyboard types %1").arg(keys)};
        const Grab grab{code, modifierMask(shortcut.modifiers)};

        // Not reported to the window in front, even Baylo's own: the press is the shortcut's alone.
        std::array<xcb_void_cookie_t, kLockStates.size()> cookies{};
        for (std::size_t i = 0; i < kLockStates.size(); ++i)
            cookies[i] = xcb_grab_key_checked(m_c, 0, m_root, grab.modifiers | kLockStates[i], grab.code,
                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        bool taken = false;
        bool failed = false;
        std::array<bool, kLockStates.size()> held{};
        for (std::size_t i = 0; i < kLockStates.size(); ++i) {
            xcb_generic_error_t* error = xcb_request_check(m_c, cookies[i]);
            held[i] = !error;
            if (error) {
                (error->error_code == kBadAccess ? taken : failed) = true;
                free(error);
            }
        }
        if (taken || failed) {
            // All or nothing: a key that works only with Caps Lock on would be a puzzle.
            for (std::size_t i = 0; i < kLockStates.size(); ++i)
                if (held[i])
                    xcb_ungrab_key(m_c, grab.code, m_root, grab.modifiers | kLockStates[i]);
            xcb_flush(m_c);
            if (taken)
                return {Result::taken, QStringLiteral("Taken by another program")};
            return {Result::impossible, QStringLiteral("The X server refused %1").arg(keys)};
        }
        if (m_grabs.isEmpty())
            qApp->installNativeEventFilter(this);
        m_grabs.insert(action, grab);
        qCInfo(lcHost).noquote() << QStringLiteral("grabbed %1 for %2").arg(keys, action);
        return {Result::bound, {}};
    }

    void unbind(const QString& action) override
    {
        const auto it = m_grabs.constFind(action);
        if (it == m_grabs.cend())
            return;
        for (const uint16_t locks : kLockStates)
            xcb_ungrab_key(m_c, it->code, m_root, it->modifiers | locks);
        xcb_flush(m_c);
        m_grabs.erase(it);
        if (m_grabs.isEmpty())
            qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & ~0x80;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (key->event != m_root)
            return false;
        if (type == XCB_KEY_RELEASE) {
            m_released = {key->detail, key->time};
            if (m_down == key->detail)
                m_down = 0;
            return true;
        }
        // A held key repeats: as more presses, or as a release and a press at one time where the server does
        // not tell repeats apart. Only the first press acts.
        const bool repeat = m_down == key->detail || (m_released.code == key->detail && m_released.time == key->time);
        m_down = key->detail;
        if (repeat)
            return true;
        const uint16_t state = key->state & kMeaningful;
        for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
            if (it->code == key->detail && it->modifiers == state) {
                emit engine::Services::instance().events()->shortcutActivated(it.key());
                return true;
            }
        }
        return false;
    }

private:
    struct Grab {
        xcb_keycode_t code = 0;
        uint16_t modifiers = 0;
    };

    // The key that types `sym` on the keyboard as it is mapped now, unshifted levels first; 0 when none does.
    xcb_keycode_t keycodeFor(xcb_keysym_t sym) const
    {
        if (sym == 0)
            return 0;
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const auto cookie = xcb_get_keyboard_mapping(m_c, setup->min_keycode, uint8_t(count));
        const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&free)> reply(
            xcb_get_keyboard_mapping_reply(m_c, cookie, nullptr), &free);
        if (!reply)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
        const int perCode = reply->keysyms_per_keycode;
        for (int level = 0; level < perCode; ++level)
            for (int i = 0; i < count; ++i)
                if (syms[i * perCode + level] == sym)
                    return xcb_keycode_t(setup->min_keycode + i);
        return 0;
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    QMap<QString, Grab> m_grabs; // by action
    xcb_keycode_t m_down = 0;
    struct {
        xcb_keycode_t code = 0;
        xcb_timestamp_t time = 0;
    } m_released;
};

} // namespace

std::shared_ptr<engine::GlobalShortcuts> x11GlobalShortcuts()
{
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return nullptr;
    return std::make_shared<X11Shortcuts>(connection, screen->root);
}

} // namespace baylo::host
