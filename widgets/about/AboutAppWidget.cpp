/*
 * Builds the about page in a single pass of the constructor: a two-column grid of captions and
 * values inside a vertical scroller. Small helpers make the buttons, labels and address list, and
 * a local lambda puts each finished widget into the next row. The contents are gathered at that
 * moment from the system, the program's folder and the arguments; only the theme-dependent colours
 * are worked out again later. The change log is not part of that pass: its button builds an
 * overlay in the same outer grid, so the page's own layout has to stay a QGridLayout.
 */
#include "AboutAppWidget.h"

#include "AppHelper.h"
#include "FileUtilities.h"
#include "LanguageContext.h"
#include "MenuButton.h"
#include "NScrollViewer.h"
#include "NewVersionButton.h"
#include "StyleHelper.h"
#include "UIHelper.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Looks the text up in the "Generic" translation context, where tr() would use this class's own.
// Without a translation Qt returns the text unchanged, so the English literal is then what the
// user sees.
QString gen(const char *text)
{
    return QCoreApplication::translate("Generic", text);
}

const char *const kManualStyle =
    "QPushButton { color: #FFF; background: #159; text-decoration: none; border-radius: 4px; padding: 4px 8px; } "
    "QPushButton:hover { background: #048; }";
const char *const kApiStyle =
    "QPushButton { color: #000; background: #c9d950; text-decoration: none; border-radius: 4px; padding: 4px 8px; "
    "} QPushButton:hover { background: #b5c439; }";
const char *const kChangeLogStyle =
    "QPushButton { color: #000; background: #ff9900; text-decoration: none; border-radius: 4px; padding: 4px 8px; "
    "} QPushButton:hover { background: #cc6600; }";

// The maker's contacts (the company name comes from the caller).
const char *const kEmail = "support@stelmarquin.example";

// The button is returned without a parent; the layout it is added to hands it to that layout's
// widget. The style sheet is read as Latin-1, so the style constants above must stay within that
// range.
QPushButton *rowButton(const QString &text, const char *styleSheet, const QString &toolTip)
{
    auto *button = new QPushButton(text);
    button->setStyleSheet(QString::fromLatin1(styleSheet));
    button->setToolTip(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// GenerateLinkButton supplies the click handling; the object name set here lets the kit template
// style the result. With toolTip left out, as for the mail link, the tip is the url itself.
QPushButton *linkButton(const QString &url, const QString &text, const QString &toolTip = QString())
{
    QPushButton *button = UIHelper::GenerateLinkButton(url, text, toolTip);
    button->setObjectName(QStringLiteral("linkButton"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A label with `text`, then `aside` in brackets, greyed yet readable on the
// theme's background (as text must be, 4.5:1), again after a switch of theme.
QLabel *labelWithAside(const QString &text, const QString &aside)
{
    // The text is set only inside the linked callback, because the readable grey depends on the
    // theme. arg() works on the span literal alone, before text and aside are joined to it, so a
    // "%1" inside either of them is left as it is.
    auto *label = new QLabel;
    StyleHelper::Link(label, [label, text, aside] {
        label->setText(text + QStringLiteral(" <span style=\"color: %1\">(").arg(
                           StyleHelper::ReadableName(QColor(0x77, 0x88, 0x99), 4.5))
                       + aside + QStringLiteral(")</span>"));
    });
    return label;
}

QString osText()
{
    QString name;
    // Windows gets its name put together from two parts, such as "Windows " and "11"; elsewhere
    // the pretty name is used whole.
    if (QSysInfo::productType() == QLatin1String("windows"))
        name = QStringLiteral("Windows ") + QSysInfo::productVersion();
    else
        name = QSysInfo::prettyProductName();
    // The word size comes from the processor's architecture name: "x86_64" and "arm64" contain 64,
    // while "i386" and "arm" fall through to 32. It describes the machine, not the build of the
    // program.
    const QString bits = QSysInfo::currentCpuArchitecture().contains(QLatin1String("64")) ? QStringLiteral("64")
                                                                                          : QStringLiteral("32");
    return name + QLatin1Char(' ') + bits + gen("-bit");
}

// Lists the IPv4 addresses of the interfaces that are running and are not loopback. One interface
// may add several entries, and a computer without a network gives an empty list; the constructor
// then still adds the row, with nothing beside the caption.
QList<QString> ipv4Addresses()
{
    QList<QString> addresses;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsRunning) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                addresses << entry.ip().toString();
    }
    return addresses;
}

QWidget *addressButtons(const QList<QString> &addresses, int port)
{
    auto *container = new QWidget();
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const QString &address : addresses) {
        auto *button = new QPushButton(address + QLatin1Char(':') + QString::number(port));
        button->setObjectName(QStringLiteral("linkButton"));
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 0"));
        button->setCursor(Qt::PointingHandCursor);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        const QString text = button->text();
        QObject::connect(button, &QPushButton::clicked, button,
                         [text] { QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + text)); });
        QObject::connect(button, &QWidget::customContextMenuRequested, button, [button, text] {
            // The menu lives on the stack, which works because exec() blocks until it is closed;
            // with popup() it would be destroyed as soon as the lambda returned. It opens at the
            // global pointer position, since the signal reports a position in the button's own
            // coordinates.
            QMenu menu(button);
            menu.addAction(gen("Copy"), button, [text] { QApplication::clipboard()->setText(text); });
            menu.addAction(gen("Open link"), button,
                           [text] { QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + text)); });
            menu.exec(QCursor::pos());
        });
        layout->addWidget(button, 0, Qt::AlignLeft);
    }
    return container;
}

} // namespace

// Row values are created without a parent and pass to inner when they are added to form, which is
// installed on it. The order of the addRow calls is the order on the page. A skipped optional row
// leaves no gap, because the row counter moves only when a row is really added.
AboutAppWidget::AboutAppWidget(QString company, QList<QString> links, QString manualFallback, QString apiLink,
                               QMap<QString, QDateTime> developers, bool showAddresses, int port, QWidget *parent)
    : QWidget(parent)
{
    setContentsMargins(0, 0, 0, 0);
    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *viewer = new NScrollViewer(Qt::Vertical);
    viewer->setTransparentBackground();
    viewer->setBackgroundAndBorder(Qt::transparent, 0, Qt::transparent);
    outer->addWidget(viewer, 0, 0);

    auto *inner = new QWidget();
    inner->setContentsMargins(0, 8, 0, 0);
    auto *form = new QGridLayout(inner);
    // Spare width goes to the value column, so the captions take no more than they need.
    form->setColumnStretch(1, 100);
    form->setVerticalSpacing(16);
    form->setHorizontalSpacing(16);
    form->setContentsMargins(8, 0, 8, 8);
    viewer->add(inner);

    int row = 0;
    const auto addRow = [&](const QString &caption, QWidget *value) {
        // A null caption, as the button row has, leaves column 0 empty. The test is for null, not
        // for empty: an empty but non-null string would still get a label.
        if (!caption.isNull())
            form->addWidget(UIHelper::GenerateLabelWithName(caption, QStringLiteral("graytext")), row, 0,
                            Qt::AlignTop);
        form->addWidget(value, row, 1, Qt::AlignTop | Qt::AlignLeft);
        ++row;
    };

    // Buttons.
    auto *buttons = new QWidget();
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    QString language = LanguageContext::currentLanguage();
    // A locale such as "pt_BR" is cut down to "pt". Lower case matters because findManual compares
    // the code with a lower-cased file name.
    language = language.section(QLatin1Char('_'), 0, 0).toLower();
    const QUrl manual = findManual(QCoreApplication::applicationDirPath(), language, manualFallback);
    if (!manual.isEmpty()) {
        QPushButton *button = rowButton(gen("Manual"), kManualStyle, gen("Open app manual"));
        connect(button, &QPushButton::clicked, button, [manual] { QDesktopServices::openUrl(manual); });
        buttonRow->addWidget(button);
    }
    if (!apiLink.isEmpty()) {
        QPushButton *button = rowButton(QStringLiteral("API"), kApiStyle,
                                        gen("Open API in browser") + QLatin1Char('\n') + apiLink);
        connect(button, &QPushButton::clicked, button,
                [apiLink] { QDesktopServices::openUrl(QUrl(apiLink, QUrl::TolerantMode)); });
        buttonRow->addWidget(button);
    }
    // The change log button is made only when there is a log to open, and showChangeLog relies on
    // that instead of checking again.
    if (!AppHelper::translatedChangeLogPath().isEmpty()) {
        QPushButton *button = rowButton(gen("ChangeLog"), kChangeLogStyle, gen("Open change log"));
        connect(button, &QPushButton::clicked, this, &AboutAppWidget::showChangeLog);
        buttonRow->addWidget(button);
    }
    buttonRow->addWidget(new NewVersionButton(gen("New version") + QLatin1Char(' '), QString()));
    addRow(QString(), buttons);

    // Version and build date.
    auto *versionBox = new QWidget();
    auto *versionLayout = new QHBoxLayout(versionBox);
    versionLayout->setContentsMargins(0, 0, 0, 0);
    versionLayout->setSpacing(0);
    // The build date is the modification time of the executable on disk, not a stamp compiled into
    // the program.
    const QString built =
        QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toString(QStringLiteral("yyyy-MM-dd"));
    versionLayout->addWidget(labelWithAside(AppHelper::appVersion(true), gen("built on ") + built));
    addRow(gen("Version"), versionBox);

    addRow(gen("OS"), labelWithAside(osText(), QSysInfo::kernelVersion()));

    if (showAddresses) {
        const QList<QString> addresses = ipv4Addresses();
        // From port 2 upwards each address becomes a link that includes the port; below that the
        // addresses are plain text that can be selected with the mouse.
        if (port >= 2) {
            addRow(gen("IP address"), addressButtons(addresses, port));
        } else {
            auto *label = new QLabel(addresses.join(QStringLiteral("<br>")));
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            addRow(gen("IP address"), label);
        }
    }

    // Contacts.
    auto *contacts = new QWidget();
    auto *contactLayout = new QVBoxLayout(contacts);
    contactLayout->setContentsMargins(0, 0, 0, 0);
    contactLayout->setSpacing(0);
    contactLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *address = new QLabel(QStringLiteral("<p>") + company + QStringLiteral("</p><p>")
                               + tr("ул. Примерная, д. 1, г. Образцово, 000000") + QStringLiteral("</p><p>")
                               + tr("+0 (000) 000-00-00") + QStringLiteral("</p>"));
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    contactLayout->addWidget(address);
    const QString email = QString::fromLatin1(kEmail);
    contactLayout->addWidget(linkButton(QStringLiteral("mailto:") + email, email), 0, Qt::AlignLeft);
    if (links.size() > 1)
        contactLayout->addSpacing(10);
    for (const QString &link : links) {
        QString text = link;
        // Only the visible label loses the scheme; the target and the tool tip keep the full link.
        // The match is exact, so a link with any other scheme is shown whole.
        text.remove(QStringLiteral("https://"), Qt::CaseSensitive);
        contactLayout->addWidget(linkButton(link, text, link), 0, Qt::AlignLeft);
    }
    addRow(gen("Feedback") + QLatin1Char('\n'), contacts);

    if (!developers.isEmpty()) {
        auto *label = new QLabel(developersText(developers, QDate::currentDate()));
        label->setStyleSheet(QStringLiteral("line-height: 16px"));
        addRow(gen("Developers"), label);
    }
    // After the last addRow, row is the first unused row. Giving it the stretch lets it take the
    // spare height, so the filled rows stay together at the top.
    form->setRowStretch(row, 100);
}

// Language has to arrive in lower case, as only the file name is lowered here: with "ru",
// "Guide_RU.pdf" becomes "guide_ru.pdf" and matches. The code may stand anywhere in the name.
QUrl AboutAppWidget::findManual(const QString &folder, const QString &language, const QString &fallback)
{
    const QList<QString> own = FileUtilities::getFilesOfType(folder, QStringLiteral("pdf"), false, true);
    // Only the file's own name tells its language: the install folder may
    // hold any letters (a temporary folder's random name did).
    for (const QString &path : own)
        if (QFileInfo(path).fileName().toLower().contains(language))
            return QUrl::fromLocalFile(path);
    // A PDF in the folder itself wins even when none carries the language code, ahead of anything
    // in subfolders and of the fallback.
    if (!own.isEmpty())
        return QUrl::fromLocalFile(own.first());
    // Reached only when the folder itself holds no PDF. Language no longer counts; the path has to
    // name a manual or guide, and since the path is tested and not just the file name, a directory
    // called "Manual" is enough.
    const QList<QString> all = FileUtilities::getFilesOfType(folder, QStringLiteral("pdf"), true, true);
    for (const QString &path : all) {
        if (path.contains(QLatin1String("Manual"), Qt::CaseInsensitive)
            || path.contains(QLatin1String("Guide"), Qt::CaseInsensitive)
            || path.contains(QStringLiteral("Руководство")))
            return QUrl::fromLocalFile(path);
    }
    if (!fallback.isEmpty())
        return QUrl(fallback, QUrl::TolerantMode);
    // The empty URL makes the constructor leave the manual button out.
    return QUrl();
}

// Today is passed in rather than read from the clock, so the marked names follow from the
// arguments alone.
QString AboutAppWidget::developersText(const QMap<QString, QDateTime> &developers, const QDate &today)
{
    QString marker;
    // Rich text loads resources by their ":/" path; the "qrc:/" URL the
    // lookup gives shows as a broken image.
    QString balloon = AppHelper::findInResources(QStringLiteral("balloon.png"));
    // Dropping three characters turns "qrc:/img/balloon.png" into ":/img/balloon.png".
    if (balloon.startsWith(QLatin1String("qrc:/")))
        balloon.remove(0, 3);
    if (balloon.isEmpty())
        marker = QString::fromUtf8("🎈");
    else
        marker = QStringLiteral("<img src=\"") + balloon
                 + QStringLiteral("\" width=\"10\" height=\"14\" title=\"") + QString::fromUtf8("С днём рождения!")
                 + QStringLiteral("\" valign=\"middle\">");
    QString text;
    // QMap keeps its keys sorted case-sensitively.
    for (auto it = developers.cbegin(); it != developers.cend(); ++it) {
        const QDate date = it.value().date();
        // The year plays no part in the match, and an entry without a valid date never gets a
        // marker.
        if (date.isValid() && date.month() == today.month() && date.day() == today.day())
            text += marker + QLatin1Char(' ');
        // The result is shown as rich text, so names are escaped; otherwise a "<" in a name could
        // be read as the start of a tag.
        text += it.key().toHtmlEscaped() + QStringLiteral("<br/>");
    }
    return text;
}

void AboutAppWidget::showChangeLog()
{
    // Fetched on the first call and kept for the life of the process; later calls reuse the same
    // text.
    static const QString html = AppHelper::translatedChangeLog(QString());
    auto *overlay = new QWidget(this);
    overlay->setObjectName(QStringLiteral("changeLogOverlay"));
    overlay->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(overlay);
    layout->setContentsMargins(0, 0, 0, 0);

    // Solid, in the page's background, so the text keeps the theme's
    // contrast, also when the theme changes while the log is open.
    auto *viewer = new NScrollViewer(Qt::Vertical);
    StyleHelper::Link(overlay, [overlay, viewer] {
        const QColor background = StyleHelper::ThemeColor(QStringLiteral("--n-bg"), Qt::white);
        UIHelper::ChangeBackground(overlay, background);
        viewer->setBackground(background);
    });
    auto *label = new QLabel(html);
    label->setContentsMargins(10, 10, 10, 10);
    label->setWordWrap(true);
    viewer->add(label);
    layout->addWidget(viewer);

    // The letter is the fallback and is cleared only once an icon is known to exist, so the button
    // is never blank.
    auto *close = new QPushButton(QStringLiteral("X"));
    close->setToolTip(gen("Close"));
    static const QIcon icon = MenuButton::CloseIcon();
    if (!icon.isNull()) {
        close->setText(QString());
        close->setIcon(icon);
        close->setIconSize(QSize(24, 24));
        close->setFlat(true);
        // The icon is drawn in the ink of one theme; a switch must not leave
        // a dark cross on a dark page.
        StyleHelper::Link(
            close, [close] { close->setIcon(MenuButton::CloseIcon()); }, false);
    }
    close->setStyleSheet(QStringLiteral("font-size: 24px"));
    close->setMinimumSize(32, 32);
    connect(close, &QPushButton::clicked, overlay, &QWidget::hide);
    // Index 0 puts the button above the viewer although it is added later. Being outside the
    // viewer, it does not scroll away with the text.
    layout->insertWidget(0, close, 0, Qt::AlignRight);

    // The cast relies on the constructor having installed a QGridLayout. The overlay spans the
    // whole grid and so shares cell 0, 0 with the page's viewer; raise() keeps it in front, and
    // hiding it uncovers the page again.
    auto *outer = static_cast<QGridLayout *>(this->layout());
    outer->addWidget(overlay, 0, 0, qMax(1, outer->rowCount()), qMax(1, outer->columnCount()));
    overlay->show();
    overlay->raise();
}
