#include "tests/screens/screenfixture.h"

#include "app/runner/log.h"
#include "app/screens/entry.h"

#include <QTest>
#include <gtest/gtest.h>

namespace baylo::test {

namespace {

// Whether every command the log shows started has its OUT or ERR line: none is left to write later.
// Start-up's check for a stopped Dock runs beside its sync and may end after it.
bool commandsEnded()
{
    // A line's message starts after its time stamp, "[HH:mm:ss.zzz] ".
    constexpr qsizetype kStamp = 15;
    int started = 0;
    int ended = 0;
    for (const QString& line : ActivityLog::lines()) {
        const QStringView message = QStringView(line).mid(kStamp);
        if (message.startsWith(u"  CMD["))
            ++started;
        else if (message.startsWith(u"  OUT[") || message.startsWith(u"  ERR["))
            ++ended;
    }
    return ended >= started;
}

} // namespace

ScreenFixture::ScreenFixture(int height)
    : m_view(std::make_unique<QQuickView>())
{
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->setSource(appRootUrl());
    for (const QQmlError& e : m_view->errors())
        ADD_FAILURE() << e.toString().toStdString();
    m_view->resize(400, height);
    m_view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    m_screen = m_view->rootObject() ? m_view->rootObject()->findChild<HomeScreen*>() : nullptr;
    if (!m_screen)
        throw std::runtime_error("the root document has no home screen");
    // Start-up loads the log, syncs and checks for a Dock beside the sync; tests begin once all of that and
    // every command it started are over, from an empty log in memory.
    const bool synced = waitUntil([] {
        for (const QString& line : ActivityLog::lines()) {
            if (line.contains(QStringLiteral("]   mode:")))
                return commandsEnded();
        }
        return false;
    });
    EXPECT_TRUE(synced) << "start-up did not finish:\n" << ActivityLog::lines().join(u'\n').toStdString();
    ActivityLog::resetMemory();
    settle();
}

ScreenFixture::~ScreenFixture()
{
    // A command still running would write its end into the next test's log; a test that checks what it
    // leaves running says so itself.
    (void)waitUntil(commandsEnded, std::chrono::seconds(30));
}

namespace {

// Delegates of repeaters and loaders are found through the visual tree, not the object tree; from the
// window's content item it also reaches the popups under the overlay.
void collect(QQuickItem* item, const QString& objectName, QList<QQuickItem*>& found)
{
    if (item->objectName() == objectName)
        found.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, objectName, found);
}

} // namespace

QList<QQuickItem*> ScreenFixture::allItems() const
{
    QList<QQuickItem*> all;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
        all.append(i);
        for (QQuickItem* child : i->childItems())
            walk(child);
    };
    walk(m_view->contentItem());
    return all;
}

QQuickItem* ScreenFixture::item(const QString& objectName) const
{
    QList<QQuickItem*> found;
    collect(m_view->contentItem(), objectName, found);
    EXPECT_EQ(found.size(), 1) << "items named " << objectName.toStdString();
    return found.isEmpty() ? nullptr : found.first();
}

QQuickItem* ScreenFixture::find(const QString& objectName) const
{
    QList<QQuickItem*> found;
    collect(m_view->contentItem(), objectName, found);
    return found.size() == 1 ? found.first() : nullptr;
}

QPoint ScreenFixture::at(QQuickItem* item, QPointF local) const
{
    if (local.x() < 0)
        local = QPointF(item->width() / 2, item->height() / 2);
    return item->mapToScene(local).toPoint();
}

void ScreenFixture::click(const QString& objectName)
{
    QQuickItem* i = item(objectName);
    ASSERT_NE(i, nullptr);
    clickAt(at(i));
}

void ScreenFixture::clickAt(QPoint windowPoint)
{
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, windowPoint);
    QCoreApplication::processEvents();
}

void ScreenFixture::drag(QPoint from, QPoint to, int steps, const std::function<void()>& afterEachMove)
{
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        QTest::mouseMove(m_view.get(), p);
        QCoreApplication::processEvents();
        if (afterEachMove)
            afterEachMove();
    }
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
}

void ScreenFixture::settle(std::chrono::milliseconds time) { QTest::qWait(int(time.count())); }

bool ScreenFixture::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return QTest::qWaitFor(done, int(limit.count()));
}

QStringList ScreenFixture::commands(const QString& tag)
{
    const QString mark = QStringLiteral("  CMD[") + tag + QStringLiteral("]: ");
    QStringList found;
    for (const QString& line : ActivityLog::lines()) {
        if (line.contains(mark))
            found.append(line.mid(line.indexOf(mark) + mark.size()));
    }
    return found;
}

bool ScreenFixture::waitForCommands(const QString& tag, int count, std::chrono::milliseconds limit)
{
    const QString done = QStringLiteral("  OUT[") + tag + QStringLiteral("]: ");
    const QString failed = QStringLiteral("  ERR[") + tag + QStringLiteral("]: ");
    return waitUntil(
        [&] {
            int ends = 0;
            for (const QString& line : ActivityLog::lines())
                ends += (line.contains(done) || line.contains(failed)) ? 1 : 0;
            return ends >= count;
        },
        limit);
}

} // namespace baylo::test
