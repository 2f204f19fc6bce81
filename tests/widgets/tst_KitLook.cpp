/*
 * Renders the kit's widgets with sample content and checks their texts by picture: a text is taken
 * to be the pixels that change when it is hidden. A Gallery builds and shows the widgets as
 * entries, and childTexts together with an entry's own painted probes lists what can be hidden.
 * measureAll grabs an entry with and without each text, and measureInk turns the two images into
 * an Ink. The test first stores the inks taken under an empty application sheet; look then matches
 * its own inks to them by key, so that reference has to exist before the first row runs.
 */
#include <QtTest>

#include "AboutAppWidget.h"
#include "AspectRatioWidget.h"
#include "BarChart.h"
#include "BasicWindow.h"
#include "ClickableWidget.h"
#include "ConfirmDialog.h"
#include "DirectJumpSlider.h"
#include "DoubleClickButton.h"
#include "DoubleSpinBoxWithSuggestions.h"
#include "EditableLabel.h"
#include "FPSWidget.h"
#include "FrameRateCounter.h"
#include "GaugeWidget.h"
#include "GlobalConsole.h"
#include "GlobalConsoleStatusWidget.h"
#include "GlobalConsoleTotalWidget.h"
#include "GlobalConsoleWidget.h"
#include "IconWidget.h"
#include "ImageHolder.h"
#include "ImageHolderViewer.h"
#include "ImageWidget.h"
#include "KeyValueFile.h"
#include "KeyValueTableWidget.h"
#include "KeyValueWidget.h"
#include "LineEditAdapter.h"
#include "MenuButton.h"
#include "ComboMenu.h"
#include "MultiStateImageWidget.h"
#include "MultilineKeyValueTable.h"
#include "MultilineProgressBar.h"
#include "NAccordeonWidget.h"
#include "NEllipse.h"
#include "NExpander.h"
#include "NListBox.h"
#include "NPushButton.h"
#include "NRectangle.h"
#include "NScrollViewer.h"
#include "NSlider.h"
#include "NStackPanel.h"
#include "ObservableCollection.h"
#include "PropertyListControl.h"
#include "PropertySettingsFixture.h"
#include "PropertyTestSupport.h"
#include "PropertyTabWidget.h"
#include "QTableWidgetWithCopyPaste.h"
#include "RightClickTable.h"
#include "RoundToggle.h"
#include "SimpleGraphic.h"
#include "StyleHelper.h"
#include "TextEditAdapter.h"
#include "TextInputValidationDialog.h"
#include "PaintTestSupport.h"
#include "ThemeTestSupport.h"
#include "TimeEdit.h"
#include "VXMainWindow.h"
#include "VerticalTabWidget.h"
#include "WindowStateControlWidget.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

StyleHelper *manager()
{
    return StyleHelper::Instance();
}

double contrast(const QColor &a, const QColor &b)
{
    return StyleHelper::ContrastRatio(a, b);
}

// One text of a widget that can be taken away and put back, so that the
// pixels it covers are found by rendering the page with and without it.
struct TextProbe
{
    // Becomes the second half of the key in measureAll, so it has to come out the same in each
    // gallery for a text to find its reference.
    QString name;
    std::function<void()> hide;
    std::function<void()> show;
    QPointer<QWidget> owner; // whose font writes the text
};

// One kit widget on the page (or in a window of its own), with the texts
// that are painted by the widget itself rather than by child widgets.
struct Entry
{
    QString name;
    QPointer<QWidget> widget;
    // Stays empty for an entry whose texts belong to child widgets, since childTexts finds those
    // by itself; probesOf joins the two lists.
    QList<TextProbe> painted;
};

// What rendering with and without a text tells about that text.
struct Ink
{
    int pixels = 0;
    // Filled in by measureAll, not by measureInk. It stays 0 when the probe has no owner, and look
    // then compares sizes without scaling.
    int fontPixels = 0;
    QRect bounds;     // of every pixel the text changes
    double ratio = 1; // contrast of the text's pixel against what is under it
    QColor text;
    QColor background;
};

// Compares two grabs of the same area pixel by pixel. Both need 32-bit pixels, because the scan
// lines are read as QRgb, and the second may not be smaller than the first, whose size drives the
// loops. Convert the images as grabEntry does before passing them in.
Ink measureInk(const QImage &with, const QImage &without)
{
    Ink ink;
    struct Pixel
    {
        double ratio;
        QPoint at;
    };
    QList<Pixel> changed;
    for (int y = 0; y < with.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(with.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(without.constScanLine(y));
        for (int x = 0; x < with.width(); ++x) {
            // The largest difference of the three colour channels decides. For 200,200,200 against
            // 194,200,209 the differences are 6, 0 and 9, so delta is 9 and the pixel counts; with
            // 8 or less it is taken as unchanged.
            const int delta = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                        std::abs(qBlue(a[x]) - qBlue(b[x]))});
            if (delta <= 8)
                continue;
            // Each changed pixel is compared with what lies under it at the same place, so the
            // text may run over a background that is not uniform.
            changed.append({contrast(QColor(a[x]), QColor(b[x])), QPoint(x, y)});
            ink.bounds |= QRect(x, y, 1, 1);
        }
    }
    ink.pixels = int(changed.size());
    // With nothing changed the ratio stays 1 and the bounds stay empty; look recognises this case
    // by the pixel count of 0 and reports it before it looks at the contrast.
    if (changed.isEmpty())
        return ink;
    // The glyphs' cores carry the text colour; their anti-aliased edges and a
    // stray pixel do not, so the sample is the pixel at the 90th percentile.
    std::sort(changed.begin(), changed.end(), [](const Pixel &l, const Pixel &r) { return l.ratio > r.ratio; });
    // The list runs from the strongest contrast down, so with 200 changed pixels this is index 20
    // and the 20 strongest are passed over. With fewer than ten pixels the index is 0 and the
    // strongest one is used.
    const Pixel &sample = changed.at(changed.size() / 10);
    ink.ratio = sample.ratio;
    ink.text = with.pixelColor(sample.at);
    ink.background = without.pixelColor(sample.at);
    return ink;
}

// Makes a probe from a getter and a setter, so one pair of closures serves labels, buttons,
// fields, combo boxes and table cells. The setter has to accept an empty string as "no text".
template<typename W, typename Get, typename Set>
TextProbe textProbe(const QString &name, W *widget, Get get, Set set)
{
    // Shared by both closures, and by copies of the probe, so what hide reads is there for show.
    // The order matters: show without an earlier hide would write an empty string over the text.
    auto kept = std::make_shared<QString>();
    // A guarded pointer, because the closures may outlive the widget; both do nothing once it has
    // been deleted.
    QPointer<W> target(widget);
    return {name,
            [=] {
                if (!target)
                    return;
                // Emptying the text would otherwise send change signals, and whatever is connected
                // to them could alter the widget between the two grabs.
                const QSignalBlocker blocker(target);
                *kept = get(target.data());
                set(target.data(), QString());
            },
            [=] {
                if (!target)
                    return;
                const QSignalBlocker blocker(target);
                set(target.data(), *kept);
            },
            widget};
}

// Visible and not covered by another widget (an overlay laid over a page
// hides the page's texts from the user and from the measurement alike).
bool shown(QWidget *widget, QWidget *window)
{
    // Asked relative to the window, so the answer depends on the widget and its parents below the
    // window and not on whether the window itself is on the screen.
    if (!widget->isVisibleTo(window) || widget->width() <= 0 || widget->height() <= 0)
        return false;
    // A window has no widget above it to be found by childAt, so it is accepted before that test.
    if (widget == window)
        return true;
    // Only the centre point is looked up. A widget whose edge is covered still counts as shown,
    // while one whose centre lies under an overlay does not.
    QWidget *top = window->childAt(widget->mapTo(window, widget->rect().center()));
    // A descendant at the centre is part of the widget, and an ancestor there means that nothing
    // else lies on top. Anything unrelated is a cover, and so is no child at all at that point.
    return top && (top == widget || widget->isAncestorOf(top) || top->isAncestorOf(widget));
}

// Every text that a child widget of the entry shows: labels, buttons, fields,
// text views, combo boxes, tabs, table cells and header sections.
QList<TextProbe> childTexts(QWidget *entry)
{
    // The entry has to be on show and laid out by now, because positions and visibility decide
    // which texts get a probe. The casts below form one chain, so a widget is handled by the first
    // kind that fits.
    QList<TextProbe> probes;
    QWidget *window = entry->window();
    QList<QWidget *> widgets = entry->findChildren<QWidget *>();
    // findChildren leaves out the entry itself, which may be a label, a button or a table with a
    // text of its own.
    widgets.prepend(entry);
    for (QWidget *widget : std::as_const(widgets)) {
        // Inactive controls are exempt from the contrast a user needs to read.
        if (!shown(widget, window) || !widget->isEnabled())
            continue;
        // The class name starts the probe's name, which is what kFixedPairs matches on: a plain
        // label gives a name beginning with "QLabel".
        const QString kind = QString::fromLatin1(widget->metaObject()->className());
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            // Blank texts get no probe, since hiding them changes no pixel and look would report
            // them as leaving no ink. The name holds at most 24 characters of the text; measureAll
            // numbers names that come out equal.
            if (!label->text().trimmed().isEmpty())
                probes << textProbe(kind + QLatin1Char(' ') + label->text().left(24), label,
                                    [](QLabel *l) { return l->text(); },
                                    [](QLabel *l, const QString &t) { l->setText(t); });
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            if (!button->text().trimmed().isEmpty())
                probes << textProbe(kind + QLatin1Char(' ') + button->text().left(24), button,
                                    [](QAbstractButton *b) { return b->text(); },
                                    [](QAbstractButton *b, const QString &t) { b->setText(t); });
        } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            if (!line->text().isEmpty())
                probes << textProbe(kind + QLatin1Char(' ') + line->text().left(24), line,
                                    [](QLineEdit *l) { return l->text(); },
                                    [](QLineEdit *l, const QString &t) { l->setText(t); });
        } else if (auto *edit = qobject_cast<QTextEdit *>(widget)) {
            // The content is kept as HTML rather than plain text, so that colours and formatting
            // inside the document come back when the text is shown again.
            if (!edit->document()->isEmpty())
                probes << textProbe(kind + QLatin1Char(' ') + edit->toPlainText().left(24), edit,
                                    [](QTextEdit *e) { return e->toHtml(); },
                                    [](QTextEdit *e, const QString &t) {
                                        if (t.isEmpty())
                                            e->clear();
                                        else
                                            e->setHtml(t);
                                    });
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            if (!combo->currentText().isEmpty()) {
                // The index is fixed when the probe is made, and the item's text is changed in
                // place. The selection does not move, so hide and show work on the same item.
                const int index = combo->currentIndex();
                probes << textProbe(kind + QLatin1Char(' ') + combo->currentText(), combo,
                                    [index](QComboBox *c) { return c->itemText(index); },
                                    [index](QComboBox *c, const QString &t) { c->setItemText(index, t); });
            }
        } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            // A tab without its text is narrower and moves the others, so
            // the text is made transparent instead: nothing else changes.
            // Tabs by place, so that each is measured on its own (the
            // middle ones of a long bar together).
            for (const char *state : {":first", ":middle", ":last", ":only-one"}) {
                QPointer<QTabBar> target(tabs);
                // Holds the tab bar's whole own style sheet. The rule is added behind it and show
                // sets the kept sheet again, so the bar ends with the sheet it had.
                auto kept = std::make_shared<QString>();
                const QString rule = QStringLiteral("QTabBar::tab%1 { color: transparent; }").arg(QLatin1String(state));
                // The tab that lends its text to the probe's name: the last one for ":last", index
                // 1 for ":middle" and index 0 for the other two states.
                const int at = QLatin1String(state) == QLatin1String(":last") ? tabs->count() - 1
                               : QLatin1String(state) == QLatin1String(":middle") ? 1
                                                                                 : 0;
                // Picks the states that match the number of tabs. One tab is measured as
                // ":only-one" alone, two tabs as ":first" and ":last", and three or more add
                // ":middle". A state that matches no tab would change no pixel and count as a text
                // without ink.
                if ((tabs->count() == 1) != (QLatin1String(state) == QLatin1String(":only-one"))
                    || (QLatin1String(state) == QLatin1String(":middle") && tabs->count() < 3))
                    continue;
                probes << TextProbe{kind + QLatin1Char(' ') + QLatin1String(state) + QLatin1Char(' ') + tabs->tabText(at),
                                    [target, kept, rule] {
                                        if (!target)
                                            return;
                                        *kept = target->styleSheet();
                                        target->setStyleSheet(*kept + rule);
                                    },
                                    [target, kept] {
                                        if (target)
                                            target->setStyleSheet(*kept);
                                    },
                                    tabs};
            }
        } else if (auto *table = qobject_cast<QTableWidget *>(widget)) {
            // Two rows at most are measured; in the three-row tables of the gallery the last row
            // gets no probe.
            for (int row = 0; row < std::min(table->rowCount(), 2); ++row) {
                for (int column = 0; column < table->columnCount(); ++column) {
                    QTableWidgetItem *item = table->item(row, column);
                    // A cell holding a widget is skipped here, because that widget is among the
                    // children and is measured as a label or a field in its own right.
                    if (!item || item->text().isEmpty() || table->cellWidget(row, column))
                        continue;
                    probes << textProbe(kind + QStringLiteral(" cell ") + item->text().left(24), table,
                                        [row, column](QTableWidget *t) { return t->item(row, column)->text(); },
                                        [row, column](QTableWidget *t, const QString &s) {
                                            // The cell is looked up again by row and column on
                                            // each call, so the table has to keep its items in
                                            // place while the probes are in use.
                                            t->item(row, column)->setText(s);
                                        });
                }
            }
            // A hidden header paints nothing, so a probe for its texts would be reported as
            // leaving no ink.
            if (table->horizontalHeader()->isVisibleTo(window)) {
                for (int column = 0; column < table->columnCount(); ++column) {
                    QTableWidgetItem *item = table->horizontalHeaderItem(column);
                    if (!item || item->text().isEmpty())
                        continue;
                    probes << textProbe(kind + QStringLiteral(" header ") + item->text(), table,
                                        [column](QTableWidget *t) { return t->horizontalHeaderItem(column)->text(); },
                                        [column](QTableWidget *t, const QString &s) {
                                            t->horizontalHeaderItem(column)->setText(s);
                                        });
                }
            }
            if (table->verticalHeader()->isVisibleTo(window) && table->rowCount() > 0) {
                // The row number: a header item with an empty text hides it,
                // taking the item back shows the number again.
                QPointer<QTableWidget> target(table);
                // One row number stands for the whole column of them. The header view is given as
                // the owner instead of the table, so that the font size is read from the widget
                // that draws the numbers.
                probes << TextProbe{kind + QStringLiteral(" row number"),
                                    [target] {
                                        if (target && !target->verticalHeaderItem(0))
                                            target->setVerticalHeaderItem(0, new QTableWidgetItem(QString()));
                                    },
                                    [target] {
                                        if (target)
                                            delete target->takeVerticalHeaderItem(0);
                                    },
                                    table->verticalHeader()};
            }
        }
    }
    return probes;
}

// A painted text hidden by switching it off and on again.
TextProbe paintedProbe(const QString &name, QWidget *owner, std::function<void()> hide,
                       std::function<void()> show)
{
    // No text is stored here: the two functions switch the painting, and show has to bring back
    // the state the widget had before hide.
    return {name, std::move(hide), std::move(show), owner};
}

// The pair of colours a widget's own definition fixes for a text, so the
// text keeps them whatever the theme; listed with their contrast ratio.
struct FixedPair
{
    // Compared as a whole with the entry's name, unlike the probe and the theme, of which only the
    // beginning has to match.
    const char *entry;
    const char *probe; // the start of the probe's name
    const char *theme; // "" for every theme
    // Only printed beside the measured ratio; the test does not compare these colours with the
    // pixels.
    const char *colours;
};

const FixedPair kFixedPairs[] = {
    // The list box's hint over an empty list: #999 on the white list, 2.8:1.
    {"NListBox empty", "QLabel", "light", "#999 on #FFF"},
};

// Returns the first matching row, or null when the text has to meet the usual contrast. "NListBox
// empty" with a probe starting with "QLabel" matches in the light theme; in the dark one the same
// text gets null and is held to 4.5:1.
const FixedPair *fixedPair(const QString &entry, const QString &probe, const QString &theme)
{
    for (const FixedPair &pair : kFixedPairs) {
        if (entry == QLatin1String(pair.entry) && probe.startsWith(QLatin1String(pair.probe))
            && (!*pair.theme || theme.startsWith(QLatin1String(pair.theme))))
            return &pair;
    }
    return nullptr;
}

// Builds one of every kit widget class with content a user would see, on a
// page in the page's own background, and the kit's windows on their own.
class Gallery
{
public:
    // The folder has to exist and be writable, because two small data files are put there. Each
    // gallery uses the same file names and replaces what an earlier one left.
    explicit Gallery(const QString &folder)
    {
        page = new QWidget;
        page->setObjectName(QStringLiteral("winbg"));
        grid = new QGridLayout(page);
        grid->setSpacing(12);
        grid->setContentsMargins(12, 12, 12, 12);
        // Created before build, which hands the bare pointer to a KeyValueWidget.
        keyValueFile = std::make_unique<KeyValueFile>(folder + QStringLiteral("/pairs.kv"));
        keyValueFile->setMap({{QStringLiteral("Operator"), QStringLiteral("Anna Petrova")},
                              {QStringLiteral("Room"), QStringLiteral("Lab 2")}});
        build(folder);
    }

    // The widgets are deleted here in the body, while the members are destroyed after it. That
    // keeps keyValueFile and settings alive for as long as the editors that were given pointers to
    // them.
    ~Gallery()
    {
        for (QWidget *window : std::as_const(windows))
            delete window;
        delete page;
        // Its end cuts every theme binding, so it goes last.
        delete mainWindow;
        // The console's entries are static data shared by the whole process, so they are dropped
        // once the widgets of this gallery are gone.
        GlobalConsole::freeData();
    }

    QList<Entry> entries;
    QWidget *page = nullptr;

    // Call this before measuring: childTexts skips what is not visible, and widgets get their
    // final places only when they are shown.
    void showAll()
    {
        page->show();
        for (QWidget *window : std::as_const(windows))
            window->show();
        mainWindow->show();
        // Several rounds, because handling one event can post others, such as a layout request
        // after a resize or a polish.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // Steps that need a visible widget run now, and the round of events after them brings
        // their result to the screen.
        for (const auto &step : std::as_const(afterShowing))
            step();
        QCoreApplication::processEvents();
    }

private:
    // Puts the widget in the next place of a grid six columns wide: the eighth one has cells equal
    // to 7 and lands in row 1, column 1. The page takes ownership through the layouts, so the
    // widget is not deleted separately.
    void add(const QString &name, QWidget *widget, QSize size = QSize(260, 120), QList<TextProbe> painted = {})
    {
        auto *cell = new QWidget;
        auto *column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(widget);
        // A minimum and not a fixed size: a widget that needs more room can still grow, and none
        // is squeezed below the size given here.
        widget->setMinimumSize(size);
        // The alignment keeps a cell at its own size in the corner of its place; without it the
        // cell would be stretched to the widest and tallest of its column and row.
        grid->addWidget(cell, cells / 6, cells % 6, Qt::AlignTop | Qt::AlignLeft);
        ++cells;
        entries.append({name, widget, painted});
    }

    void addWindow(const QString &name, QWidget *window, QSize size)
    {
        // The window has no parent, so it is noted in windows for the destructor to delete.
        window->resize(size);
        windows.append(window);
        entries.append({name, window, {}});
    }

    // Fills the page and the window list in a fixed order. The entry names are part of the
    // measuring keys and of the picture file names, and checkDetails finds widgets by them, so a
    // renamed entry has to be renamed there too.
    void build(const QString &folder)
    {
        // Texts and values the console window shows.
        GlobalConsole::freeData();
        const QDateTime noon(QDate(2024, 1, 31), QTime(12, 0));
        GlobalConsole::writeItem(QStringLiteral("Search started"), QStringLiteral("BLE_DEVICE"), noon);
        // This entry carries markup, and the next one has a bare less-than sign and an ampersand,
        // so the console is drawn with both kinds of text.
        GlobalConsole::writeItem(QStringLiteral("<span style='color:#3C0'>connected</span>"),
                                 QStringLiteral("BLE_DEVICE"), noon.addSecs(2));
        GlobalConsole::writeItem(QStringLiteral("packet 120 < limit & fine"), QStringLiteral("ZV"), noon.addSecs(3));
        GlobalConsole::setStatus(QStringLiteral("Battery"), QStringLiteral("87 %"));
        GlobalConsole::setStatus(QStringLiteral("Device"), QStringLiteral("Headband 4"));
        GlobalConsole::countAverage(QStringLiteral("Packet time"), 3.25, 10);

        auto *totalConsole = new GlobalConsoleTotalWidget;
        addWindow(QStringLiteral("GlobalConsoleTotalWidget"), totalConsole, QSize(720, 320));
        add(QStringLiteral("GlobalConsoleWidget"), new GlobalConsoleWidget, QSize(420, 110));
        add(QStringLiteral("GlobalConsoleStatusWidget"), new GlobalConsoleStatusWidget, QSize(200, 60));

        // The about page, plain and with its change log laid over it.
        const QMap<QString, QDateTime> developers{
            {QStringLiteral("Anna"), QDateTime(QDate::currentDate().addYears(-30), QTime(0, 0))},
            {QStringLiteral("Boris"), QDateTime(QDate(1990, 1, 1).addDays(QDate::currentDate().dayOfYear() + 40),
                                                QTime(0, 0))}};
        // Both dates follow the current day, so the page looks alike whenever the test runs. The
        // first falls on today. For the second, on day 31 of the year 71 days are added to the
        // first of January, which gives day 72, 41 days ahead.
        add(QStringLiteral("AboutAppWidget"),
            new AboutAppWidget(QStringLiteral("Stelmarquin"), {QStringLiteral("https://stelmarquin.example")},
                               QStringLiteral("https://docs.example/manual"), QStringLiteral("https://api.example/"),
                               developers, false, -1),
            QSize(560, 420));
        auto *withLog = new AboutAppWidget(QStringLiteral("Stelmarquin"), {}, QString(), QString(), {}, false, -1);
        add(QStringLiteral("AboutAppWidget change log"), withLog, QSize(560, 300));
        // The log is opened through the page's own button, found by its caption. checkDetails
        // relies on this entry when it looks for the button with the "Close" tool tip.
        for (QPushButton *button : withLog->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("ChangeLog"))
                button->click();
        }

        auto *confirm = new ConfirmDialog(nullptr, QStringLiteral("Delete"), QStringLiteral("Cancel"),
                                          QStringLiteral("Keep"));
        confirm->addWidget(new QLabel(QStringLiteral("Delete the record of 31 January?")));
        addWindow(QStringLiteral("ConfirmDialog"), confirm, QSize(380, 140));
        auto *input = new TextInputValidationDialog(nullptr, QStringLiteral("Morning session"),
                                                    QStringLiteral("Record name"));
        addWindow(QStringLiteral("TextInputValidationDialog"), input, QSize(380, 160));

        auto *basic = new BasicWindow;
        basic->setCentralWidget(new QLabel(QStringLiteral("Recording folder is empty")));
        addWindow(QStringLiteral("BasicWindow"), basic, QSize(320, 100));
        // Kept out of the windows list, since it is deleted after all of them; that is why its
        // entry is appended by hand below and showAll shows it separately.
        mainWindow = new VXMainWindow;
        auto *bar = new QWidget;
        auto *barRow = new QHBoxLayout(bar);
        barRow->addWidget(new QLabel(QStringLiteral("Kavrolinth")));
        barRow->addStretch();
        barRow->addWidget(new WindowStateControlWidget(mainWindow));
        mainWindow->setCentralWidget(bar);
        mainWindow->resize(420, 80);
        entries.append(Entry{QStringLiteral("VXMainWindow + WindowStateControlWidget"), mainWindow.data(), {}});

        // Panels.
        auto *expander = new NExpander(QStringLiteral("Filters"));
        expander->setInnerWidget(new QLabel(QStringLiteral("Notch 50 Hz, band 0.5 to 40 Hz")));
        add(QStringLiteral("NExpander"), expander, QSize(260, 80));
        auto *accordion = new NAccordeonWidget;
        accordion->addTab(new QLabel(QStringLiteral("Sampling 250 Hz")), QStringLiteral("Device"));
        accordion->addTab(new QLabel(QStringLiteral("Gain 24")), QStringLiteral("Channels"));
        add(QStringLiteral("NAccordeonWidget"), accordion, QSize(260, 140));
        auto *rectangle = new NRectangle;
        manager()->setNRectColor(rectangle, QStringLiteral("--n-sub-bg"));
        rectangle->addWidget(new QLabel(QStringLiteral("Heart rate 72 bpm")));
        add(QStringLiteral("NRectangle"), rectangle, QSize(200, 50));
        auto *stack = new NStackPanel(Qt::Vertical);
        stack->add(new QLabel(QStringLiteral("Channel 1")));
        stack->add(new QLabel(QStringLiteral("Channel 2")));
        add(QStringLiteral("NStackPanel"), stack, QSize(160, 60));
        auto *scroller = new NScrollViewer(Qt::Vertical);
        for (const char *text : {"Record 1", "Record 2", "Record 3"})
            scroller->add(new QLabel(QString::fromLatin1(text)));
        add(QStringLiteral("NScrollViewer"), scroller, QSize(200, 100));
        auto *emptyScroller = new NScrollViewer(Qt::Vertical);
        emptyScroller->setPlaceholderText(QStringLiteral("No records yet"));
        add(QStringLiteral("NScrollViewer empty"), emptyScroller, QSize(200, 80));
        // It frames pictures (a video frame, a plot) on its dark canvas.
        auto *ratio = new AspectRatioWidget(16, 9);
        auto *frame = new ImageWidget;
        // 160 by 90 is exactly 16 to 9, the ratio of the frame around it.
        QImage still(160, 90, QImage::Format_ARGB32);
        still.fill(QColor(QStringLiteral("#6A8")));
        frame->setImage(still);
        ratio->setInnerWidget(frame);
        add(QStringLiteral("AspectRatioWidget"), ratio, QSize(160, 90));

        // Buttons and icons.
        add(QStringLiteral("NPushButton"), new NPushButton(QStringLiteral("Start recording")), QSize(160, 30));
        add(QStringLiteral("DoubleClickButton"), new DoubleClickButton(QStringLiteral("Mark event")),
            QSize(140, 30));
        add(QStringLiteral("NPushButton toggle"),
            NPushButton::ToggleButton(QStringLiteral(":/icons/check.svg"), QStringLiteral(":/icons/close.svg"),
                                      false),
            QSize(40, 30));
        add(QStringLiteral("IconWidget"), new IconWidget(QStringLiteral(":/icons/check.svg")), QSize(32, 32));
        auto *states = new MultiStateImageWidget(24, 24);
        states->addState(QStringLiteral("on"), QStringLiteral(":/icons/check.svg"));
        states->setState(QStringLiteral("on"));
        add(QStringLiteral("MultiStateImageWidget"), states, QSize(24, 24));
        auto *menu = new MenuButton(QIcon(), QStringLiteral("Filters"));
        menu->addWidgetToMenu(new QLabel(QStringLiteral("Notch")));
        add(QStringLiteral("MenuButton"), menu, QSize(120, 30));
        auto *combo = new ComboMenu;
        combo->setText(QStringLiteral("Human"));
        add(QStringLiteral("ComboMenu"), combo, QSize(120, 30));

        // Edits.
        auto *time = new TimeEdit;
        // The limit is 10,800,000 ms, which is three hours. The time set next, 1:23:45.600, is
        // 5,025,600 ms and lies within it.
        time->setMaxMsAndAutoFormat(3 * 3600 * 1000, true);
        time->setTime(QTime(1, 23, 45, 600));
        add(QStringLiteral("TimeEdit"), time, QSize(160, 30));
        auto *lineEdit = new LineEditAdapter;
        lineEdit->setText(QStringLiteral("Patient 12"));
        add(QStringLiteral("LineEditAdapter"), lineEdit, QSize(160, 30));
        add(QStringLiteral("TextEditAdapter"), new TextEditAdapter(QStringLiteral("Resting, eyes closed")),
            QSize(200, 60));
        auto *editable = new EditableLabel;
        editable->setText(QStringLiteral("Session A"));
        add(QStringLiteral("EditableLabel"), editable, QSize(120, 30));
        auto *suggest = new DoubleSpinBoxWithSuggestions;
        suggest->setValue(2.5);
        add(QStringLiteral("DoubleSpinBoxWithSuggestions"), suggest, QSize(120, 30));

        // Lists and tables.
        auto *list = new NListBox;
        // Connected before the first item is added, so that a row asked for on insertion can
        // already get its label. The label reads the object's name, which for the same reason is
        // set before the item goes into the list.
        QObject::connect(list, &NListBox::itemCreateDelegate,
                         [](QObject *item) -> QWidget * { return new QLabel(item->objectName()); });
        for (const char *name : {"Headband 4", "Belt 2", "Generator"}) {
            // The list is the parent of its items, so they are freed together with it.
            auto *item = new QObject(list);
            item->setObjectName(QString::fromLatin1(name));
            list->getItems()->add(item);
        }
        list->setSelectedIndex(1);
        add(QStringLiteral("NListBox"), list, QSize(200, 110));
        auto *emptyList = new NListBox;
        emptyList->setEmptyListText(QStringLiteral("No devices found"));
        add(QStringLiteral("NListBox empty"), emptyList, QSize(200, 80));
        auto *clickable = new ClickableWidget;
        auto *clickRow = new QVBoxLayout(clickable);
        clickRow->addWidget(new QLabel(QStringLiteral("Selected record")));
        clickable->highlight();
        add(QStringLiteral("ClickableWidget highlighted"), clickable, QSize(160, 40));

        const auto fillTable = [](QTableWidget *table) {
            // The size comes first: QTableWidget does not take an item for a row or column it does
            // not have yet, and header labels are set only for existing columns.
            table->setColumnCount(2);
            table->setRowCount(3);
            table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
            const char *const cells[3][2] = {{"RR", "812 ms"}, {"SDNN", "48 ms"}, {"RMSSD", "35 ms"}};
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 2; ++column)
                    table->setItem(row, column, new QTableWidgetItem(QString::fromLatin1(cells[row][column])));
        };
        auto *copyTable = new QTableWidgetWithCopyPaste;
        fillTable(copyTable);
        add(QStringLiteral("QTableWidgetWithCopyPaste"), copyTable, QSize(260, 140));
        auto *rightTable = new RightClickTable;
        fillTable(rightTable);
        add(QStringLiteral("RightClickTable"), rightTable, QSize(260, 140));
        auto *multiline = new MultilineKeyValueTable;
        multiline->addPair(QStringLiteral("Protocol"), QStringLiteral("Rest 5 min\nStand 5 min"));
        multiline->addPair(QStringLiteral("Notes"), QStringLiteral("none"));
        add(QStringLiteral("MultilineKeyValueTable"), multiline, QSize(300, 150));
        const QString pairsPath = folder + QStringLiteral("/pairs.txt");
        {
            // The inner block closes the file, which writes out its buffer, before the table
            // widget is given the path.
            QFile pairs(pairsPath);
            if (pairs.open(QIODevice::WriteOnly | QIODevice::Text))
                pairs.write("Electrode\nAg/AgCl\nGel\nwet\n");
        }
        add(QStringLiteral("KeyValueTableWidget"), new KeyValueTableWidget(pairsPath, false), QSize(260, 130));
        add(QStringLiteral("KeyValueWidget"), new KeyValueWidget(keyValueFile.get()), QSize(320, 150));

        // Controls.
        auto *progress = new MultilineProgressBar;
        progress->setMax(100);
        progress->setValue(40);
        progress->setText(QStringLiteral("Writing record 2 of 5"));
        add(QStringLiteral("MultilineProgressBar"), progress, QSize(90, 120));
        auto *vertical = new VerticalTabWidget;
        vertical->addTab(new QLabel(QStringLiteral("Search and connect")), QStringLiteral("Device"));
        vertical->addTab(new QLabel(QStringLiteral("Filters")), QStringLiteral("Signal"));
        add(QStringLiteral("VerticalTabWidget"), vertical, QSize(300, 180));
        auto *slider = new NSlider;
        slider->setPosition(30);
        add(QStringLiteral("NSlider"), slider, QSize(160, 24));
        auto *jump = new DirectJumpSlider;
        jump->setOrientation(Qt::Horizontal);
        jump->setValue(60);
        add(QStringLiteral("DirectJumpSlider"), jump, QSize(160, 24));
        auto *toggle = new RoundToggle;
        toggle->setIsChecked(true);
        add(QStringLiteral("RoundToggle"), toggle, QSize(44, 22));
        add(QStringLiteral("NEllipse"), new NEllipse, QSize(30, 30));

        // Charts and images.
        auto *bars = new BarChart(3);
        // The three indices match the count given to the constructor, and setValues gets one
        // number for each bar in the same order.
        bars->setBar(0, QStringLiteral("LF"), QColor(QStringLiteral("#C44")), Qt::SolidPattern);
        bars->setBar(1, QStringLiteral("HF"), QColor(QStringLiteral("#48C")), Qt::SolidPattern);
        bars->setBar(2, QStringLiteral("VLF"), QColor(QStringLiteral("#4A4")), Qt::Dense4Pattern);
        bars->setValues(QList<double>{0.42, 0.81, 0.2});
        // The chart paints its names and values itself, so childTexts cannot find them. The
        // closures use this pointer without testing it and may run only while the gallery exists.
        QPointer<BarChart> barsTarget(bars);
        add(QStringLiteral("BarChart"), bars, QSize(240, 160),
            {paintedProbe(
                QStringLiteral("names and values"), bars,
                [barsTarget] {
                    barsTarget->setShowNames(false);
                    barsTarget->setShowValues(false);
                },
                [barsTarget] {
                    barsTarget->setShowNames(true);
                    barsTarget->setShowValues(true);
                })});
        auto *gauge = new GaugeWidget;
        gauge->setValue(64);
        // The number is hidden by painting it in a transparent colour, which leaves the value and
        // with it the rest of the gauge as they are.
        QPointer<GaugeWidget> gaugeTarget(gauge);
        add(QStringLiteral("GaugeWidget"), gauge, QSize(120, 120),
            {paintedProbe(
                QStringLiteral("percentage"), gauge, [gaugeTarget] { gaugeTarget->setTextColor(Qt::transparent); },
                [gaugeTarget] { gaugeTarget->setTextColor(Qt::black); })});
        auto *graphic = new SimpleGraphic(QStringLiteral("RR, ms"));
        graphic->setPoints(QList<float>{812, 790, 845, 830, 801, 822});
        graphic->setHorizontalPointTickScale(2);
        QPointer<SimpleGraphic> graphicTarget(graphic);
        add(QStringLiteral("SimpleGraphic"), graphic, QSize(260, 130),
            {paintedProbe(
                QStringLiteral("labels"), graphic, [graphicTarget] { graphicTarget->setTextVisible(false, false); },
                [graphicTarget] { graphicTarget->setTextVisible(true, true); })});
        QImage picture(64, 40, QImage::Format_ARGB32);
        picture.fill(QColor(QStringLiteral("#48C")));
        auto *image = new ImageWidget;
        image->setImage(picture);
        add(QStringLiteral("ImageWidget"), image, QSize(64, 40));
        // The holder is not a widget on the page but is still given the page as parent, which
        // frees it; the same goes for the frame counter below.
        auto *holder = new ImageHolder(page);
        holder->setImage(picture);
        auto *viewer = new ImageHolderViewer;
        viewer->setImageHolder(holder);
        add(QStringLiteral("ImageHolderViewer"), viewer, QSize(64, 40));
        auto *counter = new FrameRateCounter(page);
        auto *fps = new FPSWidget(counter);
        fps->setSuffix(QStringLiteral(" fps"));
        // It shows a rate only while it is visible.
        afterShowing.append([fps = QPointer<FPSWidget>(fps)] { fps->frameRateChanged(59.9); });
        add(QStringLiteral("FPSWidget"), fps, QSize(80, 40));

        // The property editor: every kind of view, as a grid and as tabs.
        for (const char *name : {"Enabled", "Count", "Gain", "Band", "Volume", "Tint", "Glass"})
            kavtest::describe(settings, name)->category = QStringLiteral("1.Values");
        // Together the two loops put seven properties in the first category and six in the second.
        // They run before the two editors below are constructed on the same settings.
        for (const char *name : {"Name", "Notes", "Recording", "Folder", "Language", "Items"})
            kavtest::describe(settings, name)->category = QStringLiteral("2.Texts");
        add(QStringLiteral("PropertyListControl"),
            new PropertyListControl(&settings, QString(), PropertyListControl::AllCategoriesEmbedded),
            QSize(560, 900));
        add(QStringLiteral("PropertyTabWidget"), new PropertyTabWidget(&settings), QSize(560, 400));
    }

    QGridLayout *grid = nullptr;
    int cells = 0;
    // Owned by the gallery, as these windows have no parent.
    QList<QWidget *> windows;
    // Run once by showAll, in the order they were added, after the first rounds of events.
    QList<std::function<void()>> afterShowing;
    QPointer<VXMainWindow> mainWindow;
    std::unique_ptr<KeyValueFile> keyValueFile;
    // Both property editors point to this one object, so it has to outlive them; being a member
    // destroyed after the destructor's body, it does.
    PropertySettingsFixture settings;
};

// Where an entry is drawn: its own window, or its place on the page.
QImage grabEntry(const Entry &entry)
{
    QWidget *window = entry.widget->window();
    // A window is grabbed directly, as there is nothing around it that shows through.
    if (window == entry.widget)
        return entry.widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The picture is cut out of the whole window. A widget with a transparent background thus
    // shows the page behind it, which is what its text has to stand out from; grabbed by itself it
    // would miss that.
    const QRect area(entry.widget->mapTo(window, QPoint()), entry.widget->size());
    return window->grab(area).toImage().convertToFormat(QImage::Format_ARGB32);
}

QList<TextProbe> probesOf(const Entry &entry)
{
    // Gathered anew on each call, because the result depends on what is visible and which texts
    // are set at that moment.
    return childTexts(entry.widget) + entry.painted;
}

// The ink of each text of each entry, by entry and text name.
QMap<QString, Ink> measureAll(const QList<Entry> &entries)
{
    QMap<QString, Ink> inks;
    for (const Entry &entry : entries) {
        // Counts equal names within one entry. The first keeps its plain key, the second gets "
        // #2" and so on, so no ink overwrites another. Since galleries are built in the same
        // order, the numbers agree between the reference and a later row.
        QMap<QString, int> seen;
        for (const TextProbe &probe : probesOf(entry)) {
            // Taken afresh for each probe, so anything the previous hide and show left different
            // appears in both images and cancels out.
            const QImage with = grabEntry(entry);
            probe.hide();
            const QImage without = grabEntry(entry);
            // Put back before the next probe starts; otherwise its two images would both lack this
            // text.
            probe.show();
            QString key = entry.name + QStringLiteral(" / ") + probe.name;
            if (const int n = seen[key]++)
                key += QStringLiteral(" #%1").arg(n + 1);
            Ink ink = measureInk(with, without);
            if (probe.owner)
                ink.fontPixels = QFontInfo(probe.owner->font()).pixelSize();
            inks.insert(key, ink);
        }
    }
    return inks;
}

QString lookFolder()
{
    // Beside the executable and not in the temporary folder, so the pictures are still there after
    // the run.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kit-look");
}

QString fileName(QString name)
{
    // A run of other characters becomes one hyphen, so "VXMainWindow + WindowStateControlWidget"
    // turns into "VXMainWindow-WindowStateControlWidget".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    return name;
}

// Every entry's picture under its name, in rows, for a person to look over.
QImage contactSheet(const QList<QPair<QString, QImage>> &pictures, const QColor &paper, const QColor &ink)
{
    const int width = 1600;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    // The places are worked out in a first pass, because the height of the sheet is known only
    // when the last row is complete.
    QList<QPoint> places;
    for (const auto &picture : pictures) {
        // Divided by the device pixel ratio, since drawImage at a point draws the picture in its
        // logical size and the rows have to be laid out in the same units.
        const QSize size = picture.second.size() / picture.second.devicePixelRatio();
        // The test for x above 0 lets a picture wider than the sheet start a row of its own
        // instead of opening an empty row before it.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + 12;
            rowHeight = 0;
        }
        places.append(QPoint(x, y));
        // At least 180 pixels are reserved for the caption: a picture 24 wide moves the next one
        // by 192, one 260 wide by 272.
        x += std::max(size.width(), 180) + 12;
        // The extra 20 pixels hold the caption, whose baseline is 13 below the top; the picture
        // itself is drawn 18 below.
        rowHeight = std::max(rowHeight, size.height() + 20);
    }
    QImage sheet(width, y + rowHeight + 12, QImage::Format_ARGB32);
    sheet.fill(paper);
    QPainter painter(&sheet);
    painter.setPen(ink);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    for (int i = 0; i < pictures.size(); ++i) {
        painter.drawText(places[i] + QPoint(0, 13), pictures[i].first);
        painter.drawImage(places[i] + QPoint(0, 18), pictures[i].second);
    }
    return sheet;
}

// The mean colour of an icon's opaque pixels: its ink.
QColor iconInk(const QIcon &icon)
{
    const QImage image = icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Faint and half-covered edge pixels are left out, as their colour would blur the
            // mean.
            if (qAlpha(pixel) < 200)
                continue;
            r += qRed(pixel);
            g += qGreen(pixel);
            b += qBlue(pixel);
            ++n;
        }
    }
    // An icon without opaque pixels gives an invalid colour, which also avoids dividing by zero;
    // checkDetails treats that as a fault.
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

QWidget *entryWidget(const QList<Entry> &entries, const QString &name)
{
    // Returns null for an unknown name and also for an entry whose widget has been deleted,
    // because the stored pointer is guarded. Callers have to test the result.
    for (const Entry &entry : entries) {
        if (entry.name == name)
            return entry.widget;
    }
    return nullptr;
}

// The spin box's button area as drawn.
QImage buttonImage(QAbstractSpinBox *box, QStyle::SubControl control)
{
    // Filled by hand, because the spin box's own initStyleOption is protected. The button symbols
    // and the frame have to match the box, or the style would compute the rectangle for a
    // different layout.
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame
                         | QStyle::SC_SpinBoxEditField;
    option.buttonSymbols = box->buttonSymbols();
    option.frame = box->hasFrame();
    // Asking the box's current style takes account of the sheet in force, so the rectangle follows
    // the theme.
    const QRect area = box->style()->subControlRect(QStyle::CC_SpinBox, &option, control, box);
    return box->grab(area).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Which way a chevron in the image points: its ink is narrow at the tip and
// wide at the open end. +1 up, -1 down, 0 when there is no chevron to see.
int chevronDirection(const QImage &image)
{
    // The top left pixel stands for the background, so the chevron may not reach that corner.
    const QColor background = image.pixelColor(0, 0);
    QList<int> widths;
    for (int y = 0; y < image.height(); ++y) {
        int left = -1;
        int right = -1;
        for (int x = 0; x < image.width(); ++x) {
            // The width of a row runs from its first to its last ink pixel, so the gap between the
            // two arms of the chevron is included.
            if (!kavtest::sameColour(image.pixelColor(x, y), background, 60)) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        // Rows without ink are left out, so the empty margin above and below the chevron has no
        // effect on the first and last width.
        if (left >= 0)
            widths.append(right - left + 1);
    }
    // Widths such as 1, 3, 5, 7 give +1 and 7, 5, 3, 1 give -1. Fewer than three rows, or ends of
    // equal width such as a bar or a square has, count as no chevron.
    if (widths.size() < 3 || widths.first() == widths.last())
        return 0;
    return widths.first() < widths.last() ? 1 : -1;
}

} // namespace

// Every kit widget with the content a user sees, under the application's
// fonts and style sheets, in the light theme, in the dark one after a live
// switch and built in it, and the light one after switching back. Pictures
// of each and a contact sheet per theme go to kit-look/ beside the test
// executable. Each text must stand out from what is under it (WCAG AA,
// 4.5:1) and show whole: its ink may not be smaller than the ink of the
// same text rendered without the application's sheet.
class tst_KitLook : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the rows of look and leaves the reference for them. If a check here fails,
    // Qt Test does not go on to the rows.
    void initTestCase()
    {
        QVERIFY(kavtest::useApplicationFont());
        kavtest::registerApplicationThemes(manager());
        QVERIFY(QDir().mkpath(lookFolder()));
        // The console echoes its entries to the debug output.
        previousHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context,
                                                    const QString &text) {
            // Only debug messages are dropped. The faults are printed with qInfo, which is a
            // different type and still gets through to the earlier handler.
            if (type != QtDebugMsg && previousHandler)
                previousHandler(type, context, text);
        });

        // The ink of every text without the application's sheet: what a
        // clipped label is measured against.
        manager()->selectTheme(QStringLiteral("light"));
        // Emptied after the theme is chosen, so that nothing selectTheme may put there is left
        // when the reference is measured.
        qApp->setStyleSheet(QString());
        Gallery gallery(folder.path());
        gallery.showAll();
        // The inks are plain values, so they stay valid when this gallery is destroyed at the end
        // of the function.
        reference = measureAll(gallery.entries);
        // An empty reference would make look skip each size comparison without a word, so it is
        // refused here.
        QVERIFY(!reference.isEmpty());
    }

    void cleanupTestCase()
    {
        // Passing null puts Qt's default handler back, so the lambda is not called for messages
        // after the test.
        qInstallMessageHandler(nullptr);
        manager()->selectTheme(QStringLiteral("light"));
    }

    void look_data()
    {
        // builtIn is selected while the widgets are constructed and shown, shownIn while they are
        // drawn and measured. Rows where the two differ catch colours that a widget reads only
        // once at construction.
        QTest::addColumn<QString>("builtIn");
        QTest::addColumn<QString>("shownIn");
        QTest::newRow("light") << "light" << "light";
        QTest::newRow("dark-live") << "light" << "dark";
        QTest::newRow("dark-fresh") << "dark" << "dark";
        QTest::newRow("light-live") << "dark" << "light";
    }

    // Takes the pictures, measures the texts and gathers the faults in one list, so a single run
    // names each failing text instead of stopping at the first.
    void look()
    {
        QFETCH(QString, builtIn);
        QFETCH(QString, shownIn);
        const QString row = QString::fromLatin1(QTest::currentDataTag());

        manager()->selectTheme(builtIn);
        Gallery gallery(folder.path());
        gallery.showAll();
        // Selected after the gallery is on show, so a live switch reaches visible widgets; the
        // rounds of events that follow let the repolishing and new layouts finish before anything
        // is grabbed.
        manager()->selectTheme(shownIn);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();

        QList<QPair<QString, QImage>> pictures;
        for (const Entry &entry : std::as_const(gallery.entries)) {
            // A widget that deleted itself during the switch is caught here, before grabEntry
            // would use the pointer.
            QVERIFY2(entry.widget, qPrintable(entry.name));
            const QImage image = grabEntry(entry);
            QVERIFY(image.save(lookFolder() + QStringLiteral("/%1-%2.png").arg(row, fileName(entry.name))));
            pictures.append({entry.name, image});
        }
        const QImage sheet = contactSheet(pictures, manager()->getThemeColor(QStringLiteral("--n-bg")),
                                          manager()->getThemeColor(QStringLiteral("--n-text")));
        QVERIFY(sheet.save(lookFolder() + QStringLiteral("/contact-%1.png").arg(row)));

        QStringList faults;
        // Measured after the pictures are saved, because measuring hides texts and puts them back,
        // and the pictures should show the widgets untouched.
        const QMap<QString, Ink> inks = measureAll(gallery.entries);
        for (auto it = inks.cbegin(); it != inks.cend(); ++it) {
            const QString entry = it.key().section(QStringLiteral(" / "), 0, 0);
            // Takes all that follows the first separator, so a text that contains " / " itself
            // stays whole. This works as long as no entry name contains the separator.
            const QString probe = it.key().section(QStringLiteral(" / "), 1);
            const Ink &ink = it.value();
            // A listed pair is excused from the 4.5:1 limit only; its text still has to leave ink
            // and keep its size.
            const FixedPair *fixed = fixedPair(entry, probe, shownIn);
            if (ink.pixels == 0) {
                faults << it.key() + QStringLiteral(": the text leaves no ink");
                continue;
            }
            if (!fixed && ink.ratio < 4.5)
                faults << it.key()
                              + QStringLiteral(": contrast %1:1 (%2 on %3)")
                                    .arg(ink.ratio, 0, 'f', 2)
                                    .arg(ink.text.name(), ink.background.name());
            if (fixed)
                qInfo("%s: %s kept by the widget, %.2f:1", qPrintable(it.key()), fixed->colours, ink.ratio);
            const auto ref = reference.constFind(it.key());
            // A text without a counterpart, or one that left no ink in the reference, has nothing
            // to be measured against, so only its contrast has been checked.
            if (ref == reference.constEnd() || ref->pixels == 0)
                continue;
            // Long and short sides are compared instead of width and height, so a text that is
            // turned by a quarter is not taken for a clipped one.
            const int longSide = std::max(ink.bounds.width(), ink.bounds.height());
            const int shortSide = std::min(ink.bounds.width(), ink.bounds.height());
            // A sheet may set another font size on purpose; the ink scales with it.
            const double scale = ink.fontPixels > 0 && ref->fontPixels > 0
                                     ? double(ink.fontPixels) / ref->fontPixels
                                     : 1.0;
            // With a reference ink of 60 x 10 in a 12-pixel font and 15 pixels now, the scale is
            // 1.25 and 75 x 12.5 is expected.
            const double refLong = std::max(ref->bounds.width(), ref->bounds.height()) * scale;
            const double refShort = std::min(ref->bounds.width(), ref->bounds.height()) * scale;
            // Three pixels of slack allow for rounding and glyph edges: in the case of 75 x 12.5,
            // an ink 72 long passes and one 70 long is reported as cut. Larger ink is accepted.
            if (longSide < refLong - 3 || shortSide < refShort - 3)
                faults << it.key()
                              + QStringLiteral(": ink %1 x %2 px, without the sheet %3 x %4 px")
                                    .arg(ink.bounds.width())
                                    .arg(ink.bounds.height())
                                    .arg(ref->bounds.width())
                                    .arg(ref->bounds.height());
        }
        checkDetails(gallery.entries, faults);
        for (const QString &fault : std::as_const(faults))
            qInfo("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 texts fail, listed above").arg(faults.size())));
    }

private:
    // What is not text but must still read right in the theme shown.
    static void checkDetails(const QList<Entry> &entries, QStringList &faults)
    {
        const bool dark = manager()->isDark();
        // Icons drawn in the theme's ink: light in a dark theme, dark in a
        // light one, also after a switch.
        QList<QPair<QString, QAbstractButton *>> icons;
        // The cast gives null for a missing entry, so a lost widget shows up in the count below
        // rather than as a crash.
        if (auto *expander = qobject_cast<NExpander *>(entryWidget(entries, QStringLiteral("NExpander"))))
            icons.append({QStringLiteral("NExpander chevron"), expander->headerButton()});
        if (QWidget *about = entryWidget(entries, QStringLiteral("AboutAppWidget change log"))) {
            for (QPushButton *button : about->findChildren<QPushButton *>()) {
                if (button->toolTip() == QLatin1String("Close"))
                    icons.append({QStringLiteral("change log close"), button});
            }
        }
        if (QWidget *editor = entryWidget(entries, QStringLiteral("KeyValueWidget"))) {
            for (QPushButton *button : editor->findChildren<QPushButton *>()) {
                if (!button->icon().isNull())
                    icons.append({QStringLiteral("key-value delete"), button});
            }
        }
        // One button of each of the three kinds makes three, so a smaller count means that some
        // lookup found nothing and the colour check would pass for want of icons.
        if (icons.size() < 3)
            faults << QStringLiteral("icon buttons not found");
        for (const auto &[name, button] : std::as_const(icons)) {
            const QColor ink = iconInk(button->icon());
            // The limits leave a gap between 100 and 160, so a medium grey fails in both themes.
            // An icon still in dark ink after a switch to a dark theme fails the first test.
            if (!ink.isValid() || (dark ? ink.lightness() < 160 : ink.lightness() > 100))
                faults << name + QStringLiteral(": icon ink %1").arg(ink.name());
        }

        // A time edit's buttons: the down button shows the up chevron turned
        // over, and the field's right border stays in sight beside them.
        for (const QString &name : {QStringLiteral("TimeEdit"), QStringLiteral("DoubleSpinBoxWithSuggestions")}) {
            auto *box = qobject_cast<QAbstractSpinBox *>(entryWidget(entries, name));
            if (!box) {
                faults << name + QStringLiteral(" not found");
                continue;
            }
            const QImage up = buttonImage(box, QStyle::SC_SpinBoxUp);
            const QImage down = buttonImage(box, QStyle::SC_SpinBoxDown);
            // Both directions are required, so a style that draws the same picture on both buttons
            // fails, and so does one that draws no chevron at all.
            if (chevronDirection(up) != 1 || chevronDirection(down) != -1)
                faults << name + QStringLiteral(": the down button does not show a down chevron");
            const QImage whole = kavtest::grabImage(box);
            const QColor border = manager()->getThemeColor(QStringLiteral("--n-active-border"));
            // Beside the middle of each button.
            for (const int y : {whole.height() / 4, whole.height() * 3 / 4}) {
                // Read from the last column of pixels. In an image 30 high the two rows are 7 and
                // 22, one beside each button, so a button that paints over the border is noticed
                // even if the other does not.
                const QColor edge = whole.pixelColor(whole.width() - 1, y);
                if (!kavtest::sameColour(edge, border, 24))
                    faults << name + QStringLiteral(": right edge %1 at y %2, border %3").arg(edge.name()).arg(y).arg(border.name());
            }
        }

        // A multi-line value shows all its lines from the start.
        if (auto *table = qobject_cast<MultilineKeyValueTable *>(entryWidget(entries, "MultilineKeyValueTable"))) {
            // The value's editor sits in column 1. It must be at least two text lines high, and
            // its row must be no lower than the editor, or the second line would be cut off by the
            // row.
            auto *value = qobject_cast<QTextEdit *>(table->cellWidget(0, 1));
            if (!value || value->height() < 2 * value->fontMetrics().lineSpacing()
                || table->rowHeight(0) < value->height())
                faults << QStringLiteral("MultilineKeyValueTable: a two-line value shows one line");
        }
    }

    // Holds the data files of the galleries and is removed with the test object. The galleries
    // share it one after another, never two at a time.
    QTemporaryDir folder;
    // Written by initTestCase and only read by look; its keys come from measureAll, as do those it
    // is compared with.
    QMap<QString, Ink> reference;
    // Static, because a message handler is a plain function pointer: its lambda can capture
    // nothing and has to find the earlier handler without an object.
    static inline QtMessageHandler previousHandler = nullptr;
};

// Supplies main with an application object. The moc output is included after it because a class
// with Q_OBJECT that is defined in a source file needs its meta-object code in that same file.
QTEST_MAIN(tst_KitLook)
#include "tst_KitLook.moc"
