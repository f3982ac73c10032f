#pragma once

#include "engine/services.h"
#include "host/appdelegate.h"
#include "host/application.h"
#include "host/mainhostwindow.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace baylo::test {

// The program as its entry sets it up: one delegate, one window that has handed over the platform
// services. The desktop has a tray unless a test says otherwise.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::overrideStatusItemsAvailable(true);
        delegate = std::make_unique<host::AppDelegate>();
        host::setApplicationDelegate(delegate.get());
        window = std::make_unique<host::MainHostWindow>();
        window->resize(400, 860);
        window->startServices();
    }

    void TearDown() override
    {
        window.reset();
        host::setApplicationDelegate(nullptr);
        delegate.reset();
        host::overrideStatusItemsAvailable(std::nullopt);
        engine::Services::instance().clear();
    }

    // Shown and holding the focus.
    void showActive()
    {
        window->show();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    std::unique_ptr<host::AppDelegate> delegate;
    std::unique_ptr<host::MainHostWindow> window;
};

} // namespace baylo::test
