#pragma once

#include "engine/services.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace baylo::test {

// The window as the app library sees it through window management: it counts what it is asked,
// hides for real (telling its listeners), and has a frame on screen once frame() is called.
class FakeWindow : public engine::WindowManager {
public:
    bool visible = true;
    bool hideWorks = true;
    bool framed = false;
    int hides = 0;
    int toggles = 0;
    int closes = 0;
    int minimizes = 0;
    int drags = 0;
    int frameRequests = 0;
    std::vector<engine::WindowListener*> listeners;

    QCoro::Task<bool> ensureInitialized() override { co_return true; }
    QCoro::Task<bool> waitUntilReadyToShow(engine::WindowOptions, std::function<void()> ready) override
    {
        ready();
        co_return true;
    }
    QCoro::Task<bool> setSkipTaskbar(bool) override { co_return true; }
    QCoro::Task<bool> setPreventClose(bool) override { co_return true; }
    QCoro::Task<bool> hide() override
    {
        ++hides;
        if (hideWorks && visible) {
            visible = false;
            tell(&engine::WindowListener::onWindowHide);
        }
        co_return hideWorks;
    }
    QCoro::Task<bool> minimize() override
    {
        ++minimizes;
        co_return true;
    }
    QCoro::Task<bool> close() override
    {
        ++closes;
        co_return true;
    }
    QCoro::Task<bool> startDragging() override
    {
        ++drags;
        co_return true;
    }
    [[nodiscard]] bool isVisible() const override { return visible; }
    // As the status item's click: shown when hidden, hidden when shown.
    bool toggleShown() override
    {
        ++toggles;
        if (visible)
            (void)hide();
        else
            show();
        return true;
    }
    // Waits until frame() is called or the limit passes.
    QCoro::Task<bool> nextFrame(std::chrono::milliseconds limit) override
    {
        ++frameRequests;
        QElapsedTimer waited;
        waited.start();
        while (!framed && waited.elapsed() < limit.count()) {
            auto step = QCoro::sleepFor(std::chrono::milliseconds(10));
            co_await step;
        }
        co_return framed;
    }
    void addListener(engine::WindowListener* l) override { listeners.push_back(l); }
    void removeListener(engine::WindowListener* l) override { std::erase(listeners, l); }

    // What the host does with a close request while closing is prevented.
    void requestClose() { tell(&engine::WindowListener::onWindowClose); }
    void frame() { framed = true; }
    void show()
    {
        visible = true;
        tell(&engine::WindowListener::onWindowShow);
    }

private:
    void tell(void (engine::WindowListener::*event)())
    {
        const auto copy = listeners;
        for (auto* l : copy)
            (l->*event)();
    }
};

// A FakeWindow registered for one scope, its frames already on screen; the previous one comes back after.
class ScopedWindow {
public:
    ScopedWindow()
        : m_previous(engine::Services::instance().windowManager())
    {
        m_window->framed = true;
        engine::Services::instance().setWindowManager(m_window);
    }
    ~ScopedWindow() { engine::Services::instance().setWindowManager(m_previous); }
    ScopedWindow(const ScopedWindow&) = delete;
    ScopedWindow& operator=(const ScopedWindow&) = delete;
    FakeWindow* operator->() const { return m_window.get(); }

private:
    std::shared_ptr<FakeWindow> m_window = std::make_shared<FakeWindow>();
    std::shared_ptr<engine::WindowManager> m_previous;
};

} // namespace baylo::test
