/*
 * Shows a non-blocking message box and passes the pressed button, as a 0-based index, to the
 * caller's callback at most once. Each handle owns a shared State, and the platform's box reaches
 * it only through a weak pointer. On macOS that is a result lambda, and elsewhere a Finished modal
 * callback; both feed State::answer, which clears the open flag and takes the callback before
 * calling it. Closing or replacing a handle drops the callback and the box without answering.
 * Unowned boxes live in a registry deleted at shutdown until they are answered.
 */
#include "OwnedMessageBox.h"

#include <algorithm>
#include <utility>
#include <vector>

#if JUCE_MAC && JUCE_VERSION >= 0x070006
 #define QUIVET_SCOPED_NATIVE_BOX 1 // the framework's scoped message box exists from 7.0.6
#else
 #define QUIVET_SCOPED_NATIVE_BOX 0
#endif

struct OwnedMessageBox::State
{
    Callback callback;
    int numButtons = 1;
    // Clamped by show into 0..numButtons-1; answered when the window is dismissed without a
    // button.
    int harmlessButton = 0;
    // Cleared by the first answer or by close; answer checks it, so any later result is ignored.
    bool open = true;
#if JUCE_MAC
 #if QUIVET_SCOPED_NATIVE_BOX
    juce::ScopedMessageBox nativeBox;
 #endif
#else
    std::unique_ptr<juce::AlertWindow> window;
#endif

    /** Delivers an answer once; a box closed by its owner never answers. */
    static void answer (const std::shared_ptr<State>& state, int index);
};

namespace
{
/** Boxes that belong to nobody, closed when the framework shuts down. */
class UnownedBoxes : public juce::DeletedAtShutdown
{
public:
    ~UnownedBoxes() override
    {
        // Destroying each stored handle closes its box; resetting the pointer below makes any
        // later forget a no-op.
        boxes.clear();
        instance() = nullptr;
    }

    static UnownedBoxes& get()
    {
        if (instance() == nullptr)
            instance() = new UnownedBoxes();
        return *instance();
    }

    // Reached from answer for every box, owned or not; it never creates the registry.
    static void forget (const void* key)
    {
        if (auto* boxes = instance())
            boxes->remove (key);
    }

    void add (OwnedMessageBox box, const void* key) { boxes.emplace_back (key, std::move (box)); }

private:
    void remove (const void* key)
    {
        boxes.erase (std::remove_if (boxes.begin(), boxes.end(), [key] (const auto& entry) { return entry.first == key; }),
                     boxes.end());
    }

    static UnownedBoxes*& instance()
    {
        static UnownedBoxes* boxes = nullptr;
        return boxes;
    }

    std::vector<std::pair<const void*, OwnedMessageBox>> boxes; // keyed by the box's state
};

#if ! JUCE_MAC
/** A box must not hide behind a host window that keeps itself on top. */
bool anyWindowIsAlwaysOnTop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isAlwaysOnTop())
            return true;
    return false;
}
#endif
} // namespace

void OwnedMessageBox::State::answer (const std::shared_ptr<State>& state, int index)
{
    if (state == nullptr || ! state->open)
        return;

    // Flag and callback are taken first, so a re-entrant result, or forget destroying the
    // registry's handle and so running close, finds the box already answered.
    state->open = false;
    auto callback = std::move (state->callback);
#if ! JUCE_MAC
    // The window goes once it has been answered; the state stays alive for the call below.
    auto window = std::move (state->window);
    window.reset();
#endif
    // The registry's handle may go here; the state survives because the caller's shared pointer
    // still holds it.
    UnownedBoxes::forget (state.get());
    if (callback)
        callback (index);
}

#if ! JUCE_MAC
/** Hears when our window leaves its modal state: the window answers the pressed button's
    index plus one, and 0 when it was closed without a button (Escape). */
class OwnedMessageBox::Finished : public juce::ModalComponentManager::Callback
{
public:
    explicit Finished (std::weak_ptr<State> s) : state (std::move (s)) {}

    void modalStateFinished (int result) override
    {
        const auto locked = state.lock();
        if (locked == nullptr)
            return;
        // With three buttons, result 2 answers index 1, while result 0 (Escape) or anything above
        // 3 answers the harmless button.
        const auto index = result >= 1 && result <= locked->numButtons ? result - 1 : locked->harmlessButton;
        State::answer (locked, index);
    }

private:
    std::weak_ptr<State> state;
};
#endif

OwnedMessageBox::~OwnedMessageBox()
{
    close();
}

OwnedMessageBox::OwnedMessageBox (OwnedMessageBox&& other) noexcept
    : state (std::move (other.state))
{
}

OwnedMessageBox& OwnedMessageBox::operator= (OwnedMessageBox&& other) noexcept
{
    if (this != &other)
    {
        close();
        state = std::move (other.state);
    }
    return *this;
}

int OwnedMessageBox::indexForFrameworkResult (int result, int numButtons) noexcept
{
    // Guards the modulo below against dividing by zero.
    if (numButtons < 1)
        return 0;
    // (r - 1) mod n made non-negative: with 3 buttons, 1 gives 0, 3 gives 2, and 0 wraps to 2, the
    // last button.
    return ((result - 1) % numButtons + numButtons) % numButtons;
}

OwnedMessageBox OwnedMessageBox::show (Options options, Callback callback)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (options.buttons.isEmpty())
        options.buttons.add ("Ok");

    OwnedMessageBox box;
    box.state = std::make_shared<State>();
    auto& state = *box.state;
    state.callback = std::move (callback);
    state.numButtons = options.buttons.size();
    // The added Ok guarantees at least one button, so the clamp range is never empty.
    state.harmlessButton = std::clamp (options.harmlessButton, 0, state.numButtons - 1);

#if JUCE_MAC
    auto frameworkOptions = juce::MessageBoxOptions().withTitle (options.title).withMessage (options.message)
                                .withIconType (options.icon);
    for (const auto& button : options.buttons)
        frameworkOptions = frameworkOptions.withButton (button);

    std::weak_ptr<State> weak = box.state;
    // Once the handle is closed or destroyed, lock() yields null and answer ignores the late
    // result.
    auto onResult = [weak, numButtons = state.numButtons] (int result)
    {
        State::answer (weak.lock(), indexForFrameworkResult (result, numButtons));
    };
 #if QUIVET_SCOPED_NATIVE_BOX
    state.nativeBox = juce::NativeMessageBox::showScopedAsync (frameworkOptions, std::move (onResult));
 #else
    // This JUCE has no scoped box: the system's alert cannot be closed from here, so a box whose
    // owner went only stops answering.
    juce::NativeMessageBox::showAsync (frameworkOptions, std::move (onResult));
 #endif
#else
    state.window = std::make_unique<juce::AlertWindow> (options.title, options.message, options.icon);
    for (int i = 0; i < options.buttons.size(); ++i)
    {
        // Escape presses the harmless button, so it answers that index just like a click.
        const auto shortcut = i == state.harmlessButton ? juce::KeyPress (juce::KeyPress::escapeKey) : juce::KeyPress();
        // Return values start at 1, leaving 0 for a dismissal without a button.
        state.window->addButton (options.buttons[i], i + 1, shortcut);
    }
    state.window->setAlwaysOnTop (anyWindowIsAlwaysOnTop());
    state.window->setVisible (true);
    // The window is not deleted on dismissal because state.window owns it; the modal manager takes
    // the Finished object.
    state.window->enterModalState (true, new Finished (box.state), false);
#endif
    return box;
}

void OwnedMessageBox::showUnowned (Options options, Callback callback)
{
    auto box = show (std::move (options), std::move (callback));
    if (box.isOpen())
    {
        // Taken before the move, since the moved-from box no longer holds the state.
        const void* key = box.state.get();
        UnownedBoxes::get().add (std::move (box), key);
    }
}

void OwnedMessageBox::close()
{
    if (state == nullptr)
        return;

    // The handle is emptied first, so isOpen turns false at once and a second close returns early.
    auto closing = std::move (state);
    closing->open = false;
    // Any result that still arrives finds open false and nothing to call.
    closing->callback = nullptr;
#if JUCE_MAC
 #if QUIVET_SCOPED_NATIVE_BOX
    closing->nativeBox.close();
 #endif
#else
    closing->window.reset();
#endif
}

bool OwnedMessageBox::isOpen() const
{
    return state != nullptr && state->open;
}

juce::Component* OwnedMessageBox::getWindow() const
{
#if JUCE_MAC
    return nullptr;
#else
    return state != nullptr ? state->window.get() : nullptr;
#endif
}
