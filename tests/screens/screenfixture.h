#pragma once

#include "app/screens/models/homescreen.h"
#include "engine/services.h"
#include "tests/support/fakewindow.h"

#include <QQuickItem>
#include <QQuickView>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace baylo::test {

// The real root document in an offscreen window tall enough to show the whole main page without
// scrolling, and ways to find and click its controls by objectName. It is ready once start-up has
// synced, with the log emptied in memory (the file keeps what start-up wrote).
class ScreenFixture {
public:
    explicit ScreenFixture(int height = 3600);
    ~ScreenFixture();

    [[nodiscard]] QQuickView& view() { return *m_view; }
    [[nodiscard]] HomeScreen* screen() const { return m_screen; }

    // The one item with this objectName (a failed test assertion when there is none or several).
    [[nodiscard]] QQuickItem* item(const QString& objectName) const;
    // The item with this objectName, or null (popups' items are in the window only while open).
    [[nodiscard]] QQuickItem* find(const QString& objectName) const;
    // Every item of the window, popups included.
    [[nodiscard]] QList<QQuickItem*> allItems() const;
    // The item's position in the window, at `local` (its centre by default).
    [[nodiscard]] QPoint at(QQuickItem* item, QPointF local = {-1, -1}) const;
    void click(const QString& objectName);
    void clickAt(QPoint windowPoint);
    // Drags with the left button from one window point to another in `steps` moves.
    void drag(QPoint from, QPoint to, int steps, const std::function<void()>& afterEachMove = {});

    // Lets animations and queued work run.
    static void settle(std::chrono::milliseconds time = std::chrono::milliseconds(450));
    // Spins the event loop until `done` or the limit; the final answer of `done`.
    static bool waitUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(10));

    // The CMD lines in the log run under `tag`.
    [[nodiscard]] static QStringList commands(const QString& tag);
    // Waits until every started command under `tag` has its OUT (or ERR) line.
    static bool waitForCommands(const QString& tag, int count,
                                std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    std::unique_ptr<QQuickView> m_view;
    HomeScreen* m_screen = nullptr;
};

} // namespace baylo::test
