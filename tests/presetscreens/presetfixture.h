#pragma once

#include "app/presets/presetindex.h"
#include "tests/screens/screenfixture.h"

#include <QDir>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace baylo::test {

// Puts `presets` into the index of the current HOME, where the screen's start-up loads them from.
inline void writeIndex(const QList<Preset>& presets)
{
    ASSERT_TRUE(QDir().mkpath(presetFolder()));
    replaceFileAtomically(presetIndexFile(), encodeIndex(presets));
}

// Waits for the start-up to have loaded `count` presets and the list to show them.
inline bool presetsShown(ScreenFixture& f, int count)
{
    const bool loaded = ScreenFixture::waitUntil([&] { return f.screen()->presets()->presets().size() == count; });
    ScreenFixture::settle();
    return loaded;
}

// The first descendant of `root` with this objectName, or null.
inline QQuickItem* childNamed(QQuickItem* root, const QString& objectName)
{
    if (!root)
        return nullptr;
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem* found = childNamed(child, objectName))
            return found;
    }
    return nullptr;
}

// Types plain ASCII text into the window's focused item, one key at a time.
inline void typeText(QWindow* window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

inline Preset samplePreset(const QString& id, const QString& name, const QString& date, int apps,
                           Tweaks tweaks = Tweaks::object())
{
    return Preset(id, name, date, apps, std::move(tweaks));
}

} // namespace baylo::test
