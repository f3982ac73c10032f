#pragma once

#include <QQuickView>
#include <QTimer>

#include <chrono>
#include <optional>

namespace baylo::host {

// The program's one window: a Qt Quick view the app library draws into. Closing it
// never destroys it; while closing is prevented a close request only reaches the listeners.
class MainHostWindow : public QQuickView {
    Q_OBJECT
public:
    MainHostWindow();
    ~MainHostWindow() override;

    // Set-up, once: hands the platform services to the app library; ends hidden.
    void startServices();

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

signals:
    // A close request arrived while closing is prevented.
    void closeRequested();

protected:
    bool event(QEvent* e) override;

private:
    void releaseFontsWhenHidden();

    bool m_started = false;
    bool m_preventClose = false;
    QSize m_wantedSize;
    QSize m_wantedMinimum{0, 0};
    QTimer m_fontRelease;
    int m_fontReleases = 0;
};

} // namespace baylo::host
