// The bar that tells of failures without a modal box, as the device page and
// the main window use it: the newest lines kept, texts never read as markup,
// closed for good until the next message. Its look is checked where it
// stands, on the device page (tst_RecordingProblems) and over the main
// window's pages (tst_UserNotices).
#include "NoticeBar.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class tst_NoticeBar : public QObject
{
    Q_OBJECT
private slots:
    void keepsTheNewestUntilClosed();
    void showsTextsAsTheyAre();
};

void tst_NoticeBar::keepsTheNewestUntilClosed()
{
    QWidget window;
    auto *bar = new NoticeBar(&window);
    window.show();
    QVERIFY(!bar->isVisible());

    QStringList sent;
    for (int i = 1; i <= NoticeBar::MaxMessages + 2; ++i) {
        sent.append(QStringLiteral("message %1").arg(i));
        bar->addMessage(sent.last());
        QVERIFY(bar->isVisible());
    }
    QCOMPARE(bar->messages(), sent.mid(2));
    QCOMPARE(bar->findChildren<QLabel *>().size(), NoticeBar::MaxMessages);

    QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    QVERIFY(!bar->isVisible());
    QVERIFY(bar->messages().isEmpty());
    QVERIFY(bar->findChildren<QLabel *>().isEmpty());

    // What comes after the close shows alone.
    bar->addMessage(QStringLiteral("later"));
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->messages(), QStringList{QStringLiteral("later")});
}

// File names and reasons come from the file system and the devices.
void tst_NoticeBar::showsTextsAsTheyAre()
{
    NoticeBar bar;
    const QString text = QStringLiteral("The record file /data/<b>mouse</b> & co.edf could not be written: "
                                        "No space left on device.");
    bar.addMessage(text);
    const QLabel *label = bar.findChild<QLabel *>();
    QVERIFY(label);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), text);
}

QTEST_MAIN(tst_NoticeBar)
#include "tst_NoticeBar.moc"
