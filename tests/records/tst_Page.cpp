#include <QtTest>

#include "Page.h"

#include <QPointer>
#include <QSignalSpy>

namespace {

// Exposes the holder and lets a child count calls that reach it.
class ProbePage : public Page
{
public:
    using Page::Page;
    ConnectionHelper &held() { return connections; }
};

class SilentResizePage : public Page
{
public:
    using Page::Page;

protected:
    void resizeEvent(QResizeEvent *) override {}
};

} // namespace

class tst_Page : public QObject
{
    Q_OBJECT
private slots:
    void resizeIsAnnouncedOnceUnlessReplaced();
    void heldConnectionsAreCutBeforeChildrenGo();
    void travelsAsMetaType();
};

void tst_Page::resizeIsAnnouncedOnceUnlessReplaced()
{
    Page page(nullptr);
    QSignalSpy resized(&page, &Page::onResized);
    page.resize(300, 200);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    resized.clear();
    page.resize(410, 220);
    QCOMPARE(resized.count(), 1);

    SilentResizePage silent(nullptr);
    QSignalSpy silentSpy(&silent, &Page::onResized);
    silent.show();
    silent.resize(500, 300);
    QVERIFY(QTest::qWaitForWindowExposed(&silent));
    QCOMPARE(silentSpy.count(), 0);
}

void tst_Page::heldConnectionsAreCutBeforeChildrenGo()
{
    // A child emits while it is being destroyed; a held connection that were
    // still alive at that point would run on a page already half gone.
    QObject source;
    int calls = 0;
    {
        auto *page = new ProbePage(nullptr);
        auto *child = new QObject(page);
        page->held() << QObject::connect(child, &QObject::destroyed, [&calls] { ++calls; });
        page->held() << QObject::connect(&source, &QObject::objectNameChanged, [&calls] { ++calls; });
        source.setObjectName("a");
        QCOMPARE(calls, 1);
        delete page;
    }
    QCOMPARE(calls, 1);
    source.setObjectName("b");
    QCOMPARE(calls, 1);
}

void tst_Page::travelsAsMetaType()
{
    Page page(nullptr);
    QVERIFY(QMetaType::fromName("Page*").isValid());
    const QVariant value = QVariant::fromValue(static_cast<Page *>(&page));
    QCOMPARE(value.value<Page *>(), &page);
}

QTEST_MAIN(tst_Page)
#include "tst_Page.moc"
