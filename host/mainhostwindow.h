#pragma once

#include "engine/engine.h"
#include "engine/methodchannel.h"

#include <QQuickView>
#include <QTimer>

#include <chrono>

#include <memory>
#include <optional>

namespace baylo::host {

// The program's one window: a Qt Quick view the engine draws the app library into. Closing it
// never destroys it; while closing is prevented a close request only reaches the listeners.
class MainHostWindow : public QQuickView {
    Q_OBJECT
public:
    MainHostWindow();
    ~MainHostWindow() override;

    // Set-up, once: the engine, the plug-ins, the status-item channel; ends hidden.
    void startEngine();

    [[nodiscard]] engine::Engine* engine() const { return m_engine.get(); }
    [[nodiscard]] const std::optional<engine::MethodChannel>& statusChannel() const { return m_statusChannel; }

    // The size and least size the app library asked for; fitInto shrinks the window below them on a
    // screen too small for them, and a later fit on a larger screen brings them back.
    void setWantedSizes(std::optional<QSize> size, std::optional<QSize> minimum);
    void fitInto(const QRect& visibleFrame);

    void setPreventClose(bool prevent) { m_preventClose = prevent; }
    [[nodiscard]] bool preventClose() const { return m_preventClose; }

    // How long the window stays hidden before the fonts its text used are let go; tests shorten it.
    static constexpr std::chrono::milliseconds kFontReleaseDelay{5000};
    void setFontReleaseDelay(std::chrono::milliseconds delay) { m_fontRelease.setInterval(delay); }
    [[nodiscard]] bool fontReleasePending() const { return m_fontRelease.isActive(); }
    [[nodiscard]] int fontReleases() const { return m_fontReleases; }

    // The host's side of engine::kStatusItemChannel.
    static void handleStatusItemCall(const engine::MethodCall& call, const engine::MethodReply& reply);

signals:
    // A close request arrived while closing is prevented.
    void closeRequested();

protected:
    bool event(QEvent* e) override;

private:
    void registerStatusItemChannel(engine::Engine& engine);
    void releaseFontsWhenHidden();

    std::unique_ptr<engine::Engine> m_engine;
    std::optional<engine::MethodChannel> m_statusChannel;
    bool m_preventClose = false;
    QSize m_wantedSize;
    QSize m_wantedMinimum{0, 0};
    QTimer m_fontRelease;
    int m_fontReleases = 0;
};

} // namespace baylo::host
