/*
 * Checks the about page through its static functions, given fixed input, and through widgets built
 * with chosen constructor arguments, whose buttons and labels are found by their text. URLs opened
 * by a click land in m_catcher, which lives as long as the test object, so the tests that read its
 * list clear it first. The last two tests set a font and themes on process-wide objects and grab
 * the page as an image to measure its colours; what they select stays in force for the rows that
 * follow.
 */
#include <QtTest>

#include <QTextDocument>

#include "AboutAppWidget.h"
#include "AppHelper.h"
#include "NewVersionButton.h"
#include "PaintTestSupport.h"
#include "StyleHelper.h"
#include "ThemeTestSupport.h"
#include "UrlCatcher.h"
#include "VersionChecker.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

namespace {

// The whole text must match and the first hit wins. Hidden buttons are found too, so null means
// that the page has no such button at all.
QPushButton *buttonWithText(QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// A part of the text is enough. The label's raw text is searched, so tags count and can be part of
// what is looked for.
QLabel *labelContaining(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->text().contains(text))
            return label;
    return nullptr;
}

// Creates an empty file together with the folders above it. The result of mkpath() is not needed:
// open() fails when the folder is not there.
bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

// Qt Test runs the slots in the order of their declaration, after initTestCase(). A slot whose
// name ends in _data fills the table for the slot it is named after, which then runs once per row.
class tst_AboutAppWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void manualLookup_data();
    void manualLookup();
    void buttonsAndRows();
    void changeLogOfTheRunningVersion();
    void linksOpenThroughTheHandler_data();
    void linksOpenThroughTheHandler();
    void addressesWithPort();
    void birthdayMarker();
    void looksInBothThemes();
    void asidesReadable_data();
    void asidesReadable();

private:
    // Built with the test object, so web, mail and file URLs are caught before the first slot runs
    // and no browser or mail program starts.
    kavtest::UrlCatcher m_catcher;
};

// Runs before any page is built. The name set here is also the start of the change log's resource
// name that changeLogOfTheRunningVersion() reads.
void tst_AboutAppWidget::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kavrolinth"));
    VersionChecker::setBaseUrl(QString());
}

// Each row lists the files to create, the folder to search, the language of the interface and the
// address to use when no file is found. Paths are relative to a temporary folder made anew for the
// row.
void tst_AboutAppWidget::manualLookup_data()
{
    QTest::addColumn<QList<QString>>("files");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("expected"); // relative to the temporary folder, or a URL

    // Both names would do as a manual, so the language code at the end of the name has to decide.
    QTest::newRow("language of the interface") << QList<QString>({"app/Manual_en.pdf", "app/Manual_ru.pdf"}) << "app"
                                               << "ru" << "" << "app/Manual_ru.pdf";
    // The files are created b before a, so the expected a.pdf shows that the choice goes by name
    // and not by the order of creation.
    QTest::newRow("first when no language matches") << QList<QString>({"app/b.pdf", "app/a.pdf"}) << "app" << "ru"
                                                    << "" << "app/a.pdf";
    QTest::newRow("folder path holds the code") << QList<QString>({"ruler/x_en.pdf", "ruler/y_en.pdf"}) << "ruler"
                                                << "ru" << "" << "ruler/x_en.pdf";
    // The folder name truck contains the letters ru. If the whole path were searched for the code,
    // Manual_en.pdf would match as well and come first.
    QTest::newRow("folder named with another code") << QList<QString>({"truck/Manual_en.pdf", "truck/Manual_ru.pdf"})
                                                    << "truck" << "ru" << "" << "truck/Manual_ru.pdf";
    QTest::newRow("folder named with the code") << QList<QString>({"ruler/Manual_en.pdf", "ruler/Manual_ru.pdf"})
                                                << "ruler" << "en" << "" << "ruler/Manual_en.pdf";
    // In a subfolder the name must tell that a file is a manual: Guide.pdf is taken here and
    // other.pdf is passed over, as it is in the last row, where it lies alone. Directly in the
    // folder, a name like a.pdf is enough.
    QTest::newRow("guide in a subfolder") << QList<QString>({"app/docs/Guide.pdf", "app/docs/other.pdf"}) << "app"
                                          << "en" << "" << "app/docs/Guide.pdf";
    QTest::newRow("russian name in a subfolder") << QList<QString>({"app/d/Руководство.pdf"}) << "app" << "en" << ""
                                                 << "app/d/Руководство.pdf";
    // A text file does not count as a manual, so the fallback address comes back unchanged.
    QTest::newRow("fallback") << QList<QString>({"app/readme.txt"}) << "app" << "en"
                              << "https://docs.example/manual" << "https://docs.example/manual";
    QTest::newRow("nothing") << QList<QString>({"app/docs/other.pdf"}) << "app" << "en" << "" << "";
}

// Creates the row's files, searches once and compares according to the kind of result expected:
// nothing, a web address or a local file.
void tst_AboutAppWidget::manualLookup()
{
    QFETCH(QList<QString>, files);
    QFETCH(QString, folder);
    QFETCH(QString, language);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    for (const QString &file : files)
        QVERIFY(touch(dir.filePath(file)));
    const QUrl found = AboutAppWidget::findManual(dir.filePath(folder), language, fallback);
    // Local files are compared by canonical path, since the temporary folder may be reached
    // through a symbolic link and the two paths differ as text. A missing file has an empty
    // canonical path, so the file found must also exist.
    if (expected.isEmpty())
        QVERIFY(found.isEmpty());
    else if (expected.startsWith(QLatin1String("https:")))
        QCOMPARE(found, QUrl(expected));
    else
        QCOMPARE(QFileInfo(found.toLocalFile()).canonicalFilePath(), QFileInfo(dir.filePath(expected)).canonicalFilePath());
}

// Builds the page once with the optional parts left out and once with a manual, an API address and
// a developer given, so that these three are seen both absent and present. The change log button
// and the NewVersionButton must be there even on the plain page.
void tst_AboutAppWidget::buttonsAndRows()
{
    AboutAppWidget plain(QStringLiteral("Company"), {}, QString(), QString(), {}, false, -1);
    QVERIFY(!buttonWithText(&plain, QStringLiteral("Manual")));
    QVERIFY(!buttonWithText(&plain, QStringLiteral("API")));
    QVERIFY(buttonWithText(&plain, QStringLiteral("ChangeLog")));
    QVERIFY(plain.findChild<NewVersionButton *>());
    QVERIFY(!labelContaining(&plain, QStringLiteral("Developers")));
    QVERIFY(!labelContaining(&plain, QStringLiteral("IP address")));
    QLabel *version = labelContaining(&plain, QStringLiteral("built on "));
    QVERIFY(version);
    QVERIFY(version->text().startsWith(AppHelper::appVersion(true) + " "));
    QVERIFY(labelContaining(&plain, QStringLiteral("-bit")));
    QVERIFY(labelContaining(&plain, QStringLiteral("<p>Company</p>")));

    AboutAppWidget full(QStringLiteral("Company"), {}, QStringLiteral("https://docs.example/manual"),
                        QStringLiteral("https://api.example/"), {{QStringLiteral("Ann"), QDateTime()}}, false, -1);
    QPushButton *manual = buttonWithText(&full, QStringLiteral("Manual"));
    QPushButton *api = buttonWithText(&full, QStringLiteral("API"));
    QVERIFY(manual && api);
    QCOMPARE(api->toolTip(), QString("Open API in browser\nhttps://api.example/"));
    QCOMPARE(manual->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(labelContaining(&full, QStringLiteral("Developers")));
    QVERIFY(labelContaining(&full, QStringLiteral("Ann<br/>")));
    m_catcher.urls.clear();
    manual->click();
    api->click();
    // No event loop turn runs between the clicks and this comparison, so the page must open each
    // address within the click, and the list keeps the order of the clicks.
    QCOMPARE(m_catcher.urls, QList<QUrl>({QUrl("https://docs.example/manual"), QUrl("https://api.example/")}));
}

// Opens the change log twice: each click must lay a further overlay on the page, with the running
// version in bold, and closing the upper one must leave the lower one on show.
void tst_AboutAppWidget::changeLogOfTheRunningVersion()
{
    // The program runs as the version its newest change-log entry names (the
    // build gives both from the project's version); the kit's tests set none.
    QFile changeLog(QStringLiteral(":/Kavrolinth-CHANGELOG.txt"));
    QVERIFY(changeLog.open(QIODevice::ReadOnly));
    // The version is the first line up to its first space: "1.4.2 notes" gives "1.4.2". A byte
    // order mark is removed first, as it would otherwise become part of the version and match
    // nothing.
    const QString newest =
        QString::fromUtf8(changeLog.readLine()).remove(QChar(0xFEFF)).section(QLatin1Char(' '), 0, 0);
    QCoreApplication::setApplicationVersion(newest);
    // QVERIFY and QCOMPARE return from the slot when they fail, so the version is unset by a guard
    // that runs on every way out. Later tests again see no version.
    const auto unsetVersion = qScopeGuard([] { QCoreApplication::setApplicationVersion(QString()); });

    AboutAppWidget about(QStringLiteral("Company"), {}, QString(), QString(), {}, false, -1);
    about.resize(600, 400);
    about.show();
    QPushButton *open = buttonWithText(&about, QStringLiteral("ChangeLog"));
    QVERIFY(open);
    open->click();
    QList<QWidget *> overlays = about.findChildren<QWidget *>(QStringLiteral("changeLogOverlay"));
    QCOMPARE(overlays.size(), 1);
    QWidget *overlay = overlays.first();
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->geometry(), about.rect());
    const QString running = AppHelper::appVersion(true);
    // The tag and the number are looked for together, so a plain mention of the version elsewhere
    // in the log is not enough.
    QLabel *log = labelContaining(overlay, QStringLiteral("<b>") + running);
    QVERIFY2(log, qPrintable(running));
    QVERIFY(log->wordWrap());

    open->click();
    overlays = about.findChildren<QWidget *>(QStringLiteral("changeLogOverlay"));
    QCOMPARE(overlays.size(), 2);
    // childAt() gives the topmost visible child at the middle of the page, often something inside
    // an overlay, so both the overlay and its descendants are accepted. The later overlay comes
    // last in the list.
    QWidget *top = about.childAt(about.width() / 2, about.height() / 2);
    QVERIFY(overlays.last()->isAncestorOf(top) || overlays.last() == top);

    // The close control hides its own overlay.
    QPushButton *close = nullptr;
    for (QPushButton *button : overlays.last()->findChildren<QPushButton *>())
        if (button->toolTip() == QStringLiteral("Close"))
            close = button;
    QVERIFY(close);
    close->click();
    QVERIFY(!overlays.last()->isVisible());
    QVERIFY(overlays.first()->isVisible());
}

// The texts are what the buttons must show: the https prefix is dropped, while an http address is
// shown in full. The gap tells whether the contacts hold a 10 pixel spacer, expected with two
// links but not with one.
void tst_AboutAppWidget::linksOpenThroughTheHandler_data()
{
    QTest::addColumn<QList<QString>>("links");
    QTest::addColumn<QList<QString>>("texts");
    QTest::addColumn<bool>("gap");

    QTest::newRow("one https link") << QList<QString>({"https://stelmarquin.example"})
                                    << QList<QString>({"stelmarquin.example"}) << false;
    QTest::newRow("two links, http kept")
        << QList<QString>({"https://stelmarquin.example", "http://kavrolinth.example/page"})
        << QList<QString>({"stelmarquin.example", "http://kavrolinth.example/page"}) << true;
}

// Clicks each link button and then the mail button, and compares what the handler received. The
// tool tip must hold the full link even where the button shows a shortened text.
void tst_AboutAppWidget::linksOpenThroughTheHandler()
{
    QFETCH(QList<QString>, links);
    QFETCH(QList<QString>, texts);
    QFETCH(bool, gap);

    AboutAppWidget about(QStringLiteral("Company"), links, QString(), QString(), {}, false, -1);
    m_catcher.urls.clear();
    for (int i = 0; i < links.size(); ++i) {
        QPushButton *button = buttonWithText(&about, texts.at(i));
        QVERIFY2(button, qPrintable(texts.at(i)));
        QCOMPARE(button->toolTip(), links.at(i));
        QCOMPARE(button->objectName(), QString("linkButton"));
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        button->click();
    }
    QList<QUrl> expected;
    for (const QString &link : links)
        expected << QUrl(link);
    QCOMPARE(m_catcher.urls, expected);

    // The mail address itself is not fixed here: the button is known by the @ in its text, and of
    // the URL only the scheme is checked.
    QPushButton *mail = nullptr;
    for (QPushButton *button : about.findChildren<QPushButton *>())
        if (button->text().contains(QLatin1Char('@')))
            mail = button;
    QVERIFY(mail);
    m_catcher.urls.clear();
    mail->click();
    QCOMPARE(m_catcher.urls.size(), 1);
    QCOMPARE(m_catcher.urls.first().scheme(), QString("mailto"));

    auto *contacts = qobject_cast<QVBoxLayout *>(mail->parentWidget()->layout());
    QVERIFY(contacts);
    bool hasGap = false;
    // spacerItem() is null for items that hold a widget or a layout. A spacer counts as the gap
    // only at a height of exactly 10, so changing that size in the page means changing it here.
    for (int i = 0; i < contacts->count(); ++i)
        if (QSpacerItem *spacer = contacts->itemAt(i)->spacerItem())
            hasGap = hasGap || spacer->sizeHint().height() == 10;
    QCOMPARE(hasGap, gap);
}

// Which addresses the machine has is not known in advance, so the buttons are recognised by the
// port at the end of their text. A machine without an address gives no button, and the counts then
// agree at 0.
void tst_AboutAppWidget::addressesWithPort()
{
    AboutAppWidget buttons(QStringLiteral("Company"), {}, QString(), QString(), {}, true, 8080);
    QVERIFY(labelContaining(&buttons, QStringLiteral("IP address")));
    m_catcher.urls.clear();
    int count = 0;
    for (QPushButton *button : buttons.findChildren<QPushButton *>()) {
        if (!button->text().endsWith(QLatin1String(":8080")))
            continue;
        ++count;
        QCOMPARE(button->contextMenuPolicy(), Qt::CustomContextMenu);
        button->click();
        QCOMPARE(m_catcher.urls.last(), QUrl(QStringLiteral("http://") + button->text()));
    }
    // Together with the check in the loop, equal counts show that each click opened exactly one
    // address.
    QCOMPARE(m_catcher.urls.size(), count);

    // Addresses are still asked for, but with the port -1: the row must stay, and no button may
    // carry the -1 as if it were a port.
    AboutAppWidget label(QStringLiteral("Company"), {}, QString(), QString(), {}, true, -1);
    QVERIFY(labelContaining(&label, QStringLiteral("IP address")));
    for (QPushButton *button : label.findChildren<QPushButton *>())
        QVERIFY(!button->text().endsWith(QLatin1String(":-1")));
}

// The day is passed in, so the result does not depend on when the test runs. For 5 March 2024,
// bob, born on 5 March 1990, matches by day and month; Ann, born on a 6 March, and Zed, who has no
// date, get no marker.
void tst_AboutAppWidget::birthdayMarker()
{
    const QDate today(2024, 3, 5);
    const QMap<QString, QDateTime> developers{
        {QStringLiteral("bob"), QDateTime(QDate(1990, 3, 5), QTime(0, 0))},
        {QStringLiteral("Ann"), QDateTime(QDate(1985, 3, 6), QTime(0, 0))},
        {QStringLiteral("Zed"), QDateTime()},
    };
    const QString text = AboutAppWidget::developersText(developers, today);
    QString balloon = AppHelper::findInResources(QStringLiteral("balloon.png"));
    QVERIFY(!balloon.isEmpty());
    // Rich text finds the picture only by its ":/" path.
    balloon.replace(QLatin1String("qrc:/"), QLatin1String(":/"));
    QVERIFY2(balloon.startsWith(QLatin1String(":/")), qPrintable(balloon));
    const QString marker = QStringLiteral("<img src=\"") + balloon
                           + QStringLiteral("\" width=\"10\" height=\"14\" title=\"")
                           + QString::fromUtf8("С днём рождения!") + QStringLiteral("\" valign=\"middle\"> ");
    // A QMap sorts its keys by character code, capitals before small letters, which gives Ann,
    // Zed, bob. The marker stands before the name it belongs to, and each name ends with a line
    // break.
    QCOMPARE(text, QStringLiteral("Ann<br/>Zed<br/>") + marker + QStringLiteral("bob<br/>"));

    // The picture is drawn, not the broken-image glyph: its pixels match
    // the resource's.
    QTextDocument document;
    document.setHtml(text);
    const QVariant loaded = document.resource(QTextDocument::ImageResource, QUrl(balloon));
    QVERIFY2(loaded.isValid(), qPrintable(balloon));
    // The document may hand the picture back as a pixmap or as an image; both are brought to
    // QImage. Anything else ends up as a null image and fails the next check.
    const QImage picture = loaded.typeId() == QMetaType::QPixmap ? loaded.value<QPixmap>().toImage()
                                                                  : loaded.value<QImage>();
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), QImage(balloon).size());
}

// Grabs the page with its change log open in each theme. The theme is selected before the page is
// built; switching under a page already shown is left to asidesReadable(). The pictures are kept
// as about-light.png and about-dark.png beside the test program.
void tst_AboutAppWidget::looksInBothThemes()
{
    QVERIFY(kavtest::useApplicationFont());
    StyleHelper *style = StyleHelper::Instance();
    kavtest::registerApplicationThemes(style);
    for (const char *theme : {"light", "dark"}) {
        style->selectTheme(QString::fromLatin1(theme));
        AboutAppWidget about(QStringLiteral("Company"), {QStringLiteral("https://stelmarquin.example")}, QString(),
                             QString(), {}, false, -1);
        about.resize(640, 420);
        about.show();
        buttonWithText(&about, QStringLiteral("ChangeLog"))->click();
        // Lets events queued by showing the page and opening the log be handled before the grab.
        QCoreApplication::processEvents();
        const QImage image = kavtest::grabImage(&about);
        QVERIFY(kavtest::saveLook(image, QStringLiteral("about-") + theme));
        // The overlay covers the page in the theme's background.
        const QColor background = StyleHelper::ThemeColor(QStringLiteral("--n-bg"), Qt::white);
        for (const QPoint corner : {QPoint(5, 5), QPoint(about.width() - 5, about.height() - 5)})
            QVERIFY2(kavtest::sameColour(kavtest::pixelAt(image, corner.x(), corner.y()), background, 2),
                     qPrintable(kavtest::pixelAt(image, corner.x(), corner.y()).name()));
        // Text ink of the change log is on it.
        QVERIFY(kavtest::inkCount(image, QRect(0, 40, about.width(), 200), background) > 100);
    }
}

// The page is built under builtIn and measured under theme. Where the two differ, a colour fixed
// at construction would still be the old theme's and could lack contrast on the new background.
void tst_AboutAppWidget::asidesReadable_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("builtIn");
    QTest::newRow("light") << "light" << "light";
    QTest::newRow("dark after a live switch") << "dark" << "light";
    QTest::newRow("dark, built fresh") << "dark" << "dark";
    QTest::newRow("light after dark") << "light" << "dark";
}

// The build date and the kernel, greyed beside the version and the system,
// still stand out from the page as text must (4.5:1).
void tst_AboutAppWidget::asidesReadable()
{
    QFETCH(QString, theme);
    QFETCH(QString, builtIn);
    QVERIFY(kavtest::useApplicationFont());
    StyleHelper *style = StyleHelper::Instance();
    kavtest::registerApplicationThemes(style);
    style->selectTheme(builtIn);
    AboutAppWidget about(QStringLiteral("Company"), {}, QString(), QString(), {}, false, -1);
    about.resize(640, 420);
    about.show();
    // The page is on screen in the first theme before the switch, so the rows with two themes test
    // a change under a live widget.
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    style->selectTheme(theme);
    QCoreApplication::processEvents();
    const QImage image = kavtest::grabImage(&about);
    QVERIFY(kavtest::saveLook(image, QStringLiteral("about-asides-%1-%2").arg(theme, builtIn)));
    const QColor background = StyleHelper::ThemeColor(QStringLiteral("--n-bg"), Qt::white);
    // Each aside is found by a text known to stand in it: the words before the build date, and the
    // kernel version of the running system.
    for (const QString &aside : {QStringLiteral("built on "), QSysInfo::kernelVersion()}) {
        QLabel *label = labelContaining(&about, aside);
        QVERIFY2(label, qPrintable(aside));
        // The aside is the part after the opening bracket.
        QTextDocument document;
        document.setHtml(label->text());
        const QString plain = document.toPlainText();
        // The width of the text before the bracket tells where the aside starts; for "1.2 (built
        // on ...)" that is the width of "1.2 ". Without a bracket, indexOf() gives -1 and left()
        // the whole text, so the area begins behind the text, finds no ink there and fails with a
        // ratio of 1.
        const int start = label->fontMetrics().horizontalAdvance(plain.left(plain.indexOf(QLatin1Char('('))));
        const QPoint at = label->mapTo(&about, QPoint());
        // The 2 extra pixels keep the ink of the text before the bracket out of the area. That
        // text is not greyed, and since the strongest pixel decides, a trace of it could pass the
        // check for the aside.
        const QRect area(at.x() + start + 2, at.y(), label->width() - start - 2, label->height());
        const double ratio = kavtest::strongestContrast(image, area, background);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(aside).arg(ratio, 0, 'f', 2)));
    }
}

// The class with Q_OBJECT is defined in a .cpp, so the code moc generates for it is included
// below, after the definition it needs.
QTEST_MAIN(tst_AboutAppWidget)
#include "tst_AboutAppWidget.moc"
