/*
 * Registers system-wide hot keys with Carbon and turns each press into the shortcutActivated
 * signal with the name of its action. The constructor installs one event handler for the
 * application, and without it every bind is refused. bind parses the text, finds the key code and
 * modifier mask, registers them under a new number and stores that number by action. A press
 * brings back only the number, which the handler looks up in the same map. A map entry therefore
 * stands for a live registration, and unbind removes both together.
 */
#include "host/globalshortcuts.h"

#include "app/core/shortcuts.h"
#include "host/logging.h"

#include <QCoreApplication>
#include <QMap>

#include <Carbon/Carbon.h>

#include <array>

// Carbon's hot keys need no accessibility permission, unlike an event tap, and reach the program whichever
// program is in front.

namespace baylo::host {

namespace {

// Goes into every hot key id registered here; the handler passes on events that carry another
// signature.
constexpr OSType kSignature = 'Bylo';

struct VirtualKey {
    Qt::Key key;
    UInt32 code; // kVK_… of HIToolbox/Events.h: a key's place on the keyboard
};

// The ANSI codes name places on a US keyboard, not the letters typed: kVK_ANSI_Z is the key where
// a US layout has Z, whatever the current layout puts there. The Mac's Delete key erases
// backwards, so kVK_Delete pairs with Backspace and kVK_ForwardDelete with Delete. A key without
// an entry here cannot be bound.
constexpr std::array kVirtualKeys{
    VirtualKey{Qt::Key_A, kVK_ANSI_A},
    VirtualKey{Qt::Key_B, kVK_ANSI_B},
    VirtualKey{Qt::Key_C, kVK_ANSI_C},
    VirtualKey{Qt::Key_D, kVK_ANSI_D},
    VirtualKey{Qt::Key_E, kVK_ANSI_E},
    VirtualKey{Qt::Key_F, kVK_ANSI_F},
    VirtualKey{Qt::Key_G, kVK_ANSI_G},
    VirtualKey{Qt::Key_H, kVK_ANSI_H},
    VirtualKey{Qt::Key_I, kVK_ANSI_I},
    VirtualKey{Qt::Key_J, kVK_ANSI_J},
    VirtualKey{Qt::Key_K, kVK_ANSI_K},
    VirtualKey{Qt::Key_L, kVK_ANSI_L},
    VirtualKey{Qt::Key_M, kVK_ANSI_M},
    VirtualKey{Qt::Key_N, kVK_ANSI_N},
    VirtualKey{Qt::Key_O, kVK_ANSI_O},
    VirtualKey{Qt::Key_P, kVK_ANSI_P},
    VirtualKey{Qt::Key_Q, kVK_ANSI_Q},
    VirtualKey{Qt::Key_R, kVK_ANSI_R},
    VirtualKey{Qt::Key_S, kVK_ANSI_S},
    VirtualKey{Qt::Key_T, kVK_ANSI_T},
    VirtualKey{Qt::Key_U, kVK_ANSI_U},
    VirtualKey{Qt::Key_V, kVK_ANSI_V},
    VirtualKey{Qt::Key_W, kVK_ANSI_W},
    VirtualKey{Qt::Key_X, kVK_ANSI_X},
    VirtualKey{Qt::Key_Y, kVK_ANSI_Y},
    VirtualKey{Qt::Key_Z, kVK_ANSI_Z},
    VirtualKey{Qt::Key_0, kVK_ANSI_0},
    VirtualKey{Qt::Key_1, kVK_ANSI_1},
    VirtualKey{Qt::Key_2, kVK_ANSI_2},
    VirtualKey{Qt::Key_3, kVK_ANSI_3},
    VirtualKey{Qt::Key_4, kVK_ANSI_4},
    VirtualKey{Qt::Key_5, kVK_ANSI_5},
    VirtualKey{Qt::Key_6, kVK_ANSI_6},
    VirtualKey{Qt::Key_7, kVK_ANSI_7},
    VirtualKey{Qt::Key_8, kVK_ANSI_8},
    VirtualKey{Qt::Key_9, kVK_ANSI_9},
    VirtualKey{Qt::Key_F1, kVK_F1},
    VirtualKey{Qt::Key_F2, kVK_F2},
    VirtualKey{Qt::Key_F3, kVK_F3},
    VirtualKey{Qt::Key_F4, kVK_F4},
    VirtualKey{Qt::Key_F5, kVK_F5},
    VirtualKey{Qt::Key_F6, kVK_F6},
    VirtualKey{Qt::Key_F7, kVK_F7},
    VirtualKey{Qt::Key_F8, kVK_F8},
    VirtualKey{Qt::Key_F9, kVK_F9},
    VirtualKey{Qt::Key_F10, kVK_F10},
    VirtualKey{Qt::Key_F11, kVK_F11},
    VirtualKey{Qt::Key_F12, kVK_F12},
    VirtualKey{Qt::Key_F13, kVK_F13},
    VirtualKey{Qt::Key_F14, kVK_F14},
    VirtualKey{Qt::Key_F15, kVK_F15},
    VirtualKey{Qt::Key_F16, kVK_F16},
    VirtualKey{Qt::Key_F17, kVK_F17},
    VirtualKey{Qt::Key_F18, kVK_F18},
    VirtualKey{Qt::Key_F19, kVK_F19},
    VirtualKey{Qt::Key_F20, kVK_F20},
    VirtualKey{Qt::Key_Space, kVK_Space},
    VirtualKey{Qt::Key_Return, kVK_Return},
    VirtualKey{Qt::Key_Backspace, kVK_Delete},
    VirtualKey{Qt::Key_Delete, kVK_ForwardDelete},
    VirtualKey{Qt::Key_Insert, kVK_Help},
    VirtualKey{Qt::Key_Home, kVK_Home},
    VirtualKey{Qt::Key_End, kVK_End},
    VirtualKey{Qt::Key_PageUp, kVK_PageUp},
    VirtualKey{Qt::Key_PageDown, kVK_PageDown},
    VirtualKey{Qt::Key_Left, kVK_LeftArrow},
    VirtualKey{Qt::Key_Up, kVK_UpArrow},
    VirtualKey{Qt::Key_Right, kVK_RightArrow},
    VirtualKey{Qt::Key_Down, kVK_DownArrow},
    VirtualKey{Qt::Key_Minus, kVK_ANSI_Minus},
    VirtualKey{Qt::Key_Equal, kVK_ANSI_Equal},
    VirtualKey{Qt::Key_BracketLeft, kVK_ANSI_LeftBracket},
    VirtualKey{Qt::Key_BracketRight, kVK_ANSI_RightBracket},
    VirtualKey{Qt::Key_Semicolon, kVK_ANSI_Semicolon},
    VirtualKey{Qt::Key_Apostrophe, kVK_ANSI_Quote},
    VirtualKey{Qt::Key_Comma, kVK_ANSI_Comma},
    VirtualKey{Qt::Key_Period, kVK_ANSI_Period},
    VirtualKey{Qt::Key_Slash, kVK_ANSI_Slash},
    VirtualKey{Qt::Key_Backslash, kVK_ANSI_Backslash},
    VirtualKey{Qt::Key_QuoteLeft, kVK_ANSI_Grave},
};

// An optional rather than a zero for "not found", because 0 is a real code: that of kVK_ANSI_A.
std::optional<UInt32> virtualKeyFor(Qt::Key key)
{
    for (const VirtualKey& k : kVirtualKeys)
        if (k.key == key)
            return k.code;
    return std::nullopt;
}

// Qt's Ctrl is the Command key on a Mac and its Meta the Control key.
UInt32 carbonModifiers(Qt::KeyboardModifiers modifiers)
{
    // Ctrl+Shift in Qt's terms becomes cmdKey | shiftKey. Other Qt flags, such as the keypad's,
    // add nothing to the mask.
    UInt32 mask = 0;
    if (modifiers.testFlag(Qt::ControlModifier))
        mask |= cmdKey;
    if (modifiers.testFlag(Qt::AltModifier))
        mask |= optionKey;
    if (modifiers.testFlag(Qt::ShiftModifier))
        mask |= shiftKey;
    if (modifiers.testFlag(Qt::MetaModifier))
        mask |= controlKey;
    return mask;
}

class CarbonShortcuts final : public engine::GlobalShortcuts {
public:
    CarbonShortcuts()
    {
        const EventTypeSpec pressed{kEventClassKeyboard, kEventHotKeyPressed};
        // The handler is given this object's address as its data, so the object must stay in place
        // while the handler is installed.
        if (InstallApplicationEventHandler(&CarbonShortcuts::hotKeyPressed, 1, &pressed, this, &m_handler) != noErr)
            m_handler = nullptr;
    }

    ~CarbonShortcuts() override
    {
        // At exit, after the application: the system drops a process's hot keys as it ends.
        if (!qApp)
            return;
        for (const Registered& r : std::as_const(m_keys))
            UnregisterEventHotKey(r.ref);
        // The handler holds a bare pointer to this object and must not outlive it.
        if (m_handler)
            RemoveEventHandler(m_handler);
    }

    [[nodiscard]] QString unavailableReason() const override
    {
        return m_handler ? QString() : QLatin1String(engine::kShortcutsUnavailable);
    }

    Binding bind(const QString& action, const QString& keys) override
    {
        // Comes first so that an action has at most one registration. It also means that a bind
        // that fails leaves the action with no shortcut, not with its former one.
        unbind(action);
        if (!m_handler)
            return {Result::impossible, QLatin1String(engine::kShortcutsUnavailable)};
        // Holds either the parsed keys or a sentence saying what is wrong with the text, which is
        // handed on as the reason.
        const auto parsed = parseShortcut(keys);
        if (const auto* problem = std::get_if<QString>(&parsed))
            return {Result::impossible, *problem};
        const ShortcutKeys shortcut = std::get<ShortcutKeys>(parsed);
        const std::optional<UInt32> code = virtualKeyFor(shortcut.key);
        if (!code)
            return {Result::impossible, QStringLiteral("A Mac keyboard has no key for %1").arg(keys)};
        // The number goes up with each attempt, failed ones included, and starts at 1. If an
        // action bound as 1 is bound again as 2, a late press of 1 matches no entry and is not
        // taken for the new keys.
        const EventHotKeyID id{kSignature, ++m_lastId};
        EventHotKeyRef ref = nullptr;
        // Exclusive: where another program registered the same keys, this fails instead of sharing them.
        const OSStatus status = RegisterEventHotKey(*code, carbonModifiers(shortcut.modifiers), id,
                                                    GetApplicationEventTarget(), kEventHotKeyExclusive, &ref);
        // Kept apart from the other errors because the user can cure it by choosing different
        // keys.
        if (status == eventHotKeyExistsErr)
            return {Result::taken, QStringLiteral("Taken by another program")};
        if (status != noErr || !ref)
            return {Result::impossible, QStringLiteral("macOS refused %1 (error %2)").arg(keys).arg(status)};
        // Stored only after the system accepted the keys, so unbind never meets an entry without a
        // registration.
        m_keys.insert(action, {id.id, ref});
        qCInfo(lcHost).noquote() << QStringLiteral("registered %1 for %2").arg(keys, action);
        return {Result::bound, {}};
    }

    void unbind(const QString& action) override
    {
        const auto it = m_keys.constFind(action);
        if (it == m_keys.cend())
            return;
        // The reference lives in the map entry, so it is used before the entry is erased. An
        // unknown action has already returned above, which lets bind call this for a new one.
        UnregisterEventHotKey(it->ref);
        m_keys.erase(it);
    }

private:
    // The number recognises a press; the reference is what the system wants back to unregister the
    // keys.
    struct Registered {
        UInt32 id = 0;
        EventHotKeyRef ref = nullptr;
    };

    // On the main thread, from the application's event loop.
    static OSStatus hotKeyPressed(EventHandlerCallRef, EventRef event, void* data)
    {
        // Answering eventNotHandledErr for a foreign or unreadable event leaves it to other
        // handlers.
        EventHotKeyID id{};
        if (GetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, nullptr, sizeof(id), nullptr, &id) !=
                noErr ||
            id.signature != kSignature)
            return eventNotHandledErr;
        const auto* self = static_cast<CarbonShortcuts*>(data);
        // The map is ordered by action, so finding a number means walking it; there is one entry
        // for each bound action.
        for (auto it = self->m_keys.cbegin(); it != self->m_keys.cend(); ++it) {
            if (it->id == id.id) {
                emit engine::Services::instance().events()->shortcutActivated(it.key());
                // Returns straight after the signal: a receiver may bind or unbind, and the loop
                // must not go on over a changed map.
                return noErr;
            }
        }
        return eventNotHandledErr;
    }

    // Null when the installation failed, which is what unavailableReason and bind test.
    EventHandlerRef m_handler = nullptr;
    UInt32 m_lastId = 0;
    QMap<QString, Registered> m_keys; // by action
};

} // namespace

// Each call makes a new object with its own handler and no keys bound.
std::shared_ptr<engine::GlobalShortcuts> carbonGlobalShortcuts() { return std::make_shared<CarbonShortcuts>(); }

} // namespace baylo::host
