// The montage editors, the filter panel and the annotation presets as a user
// choosing English sees them: the application's fonts, sheets and
// catalogues, in the light theme, in the dark one after a live switch and
// built fresh in the dark one, saved to look-editors-<name>-<theme>.png
// beside the test program. Every text must fit the widget that shows it.
#include "BaseDravisoneSettings.h"
#include "DataFiltersWidget.h"
#include "DravisoneSettings.h"
#include "GeneratorHub.h"
#include "MontageEditor.h"
#include "MontageList.h"
#include "MontageListEditor.h"
#include "MontageTitleDialog.h"
#include "PaintTestSupport.h"
#include "RecordLabelsModel.h"
#include "RecordLabelsWidget.h"
#include "StyleHelper.h"
#include "TestSupport.h"
#include "ThemeTestSupport.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Texts on buttons and labels, and header titles, that the widget cuts off:
// "widget: text" for each.
QStringList clippedTexts(QWidget *root)
{
    // Walks the root and all its descendants and measures each text with the font of the widget
    // that shows it, so a sheet or theme that changes a font changes the result too. An empty list
    // means that everything fits.
    QStringList clipped;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        // Also false for a widget inside a hidden parent, so pages and hints that are not on show
        // are not measured.
        if (!widget->isVisible())
            continue;
        // Position in the root's coordinates, so nested widgets compare directly with the root's
        // own rectangle. Sticking out by one pixel is enough to be reported.
        const QRect shown(widget->mapTo(root, QPoint()), widget->size());
        if (widget != root && !root->rect().contains(shown))
            clipped << QStringLiteral("%1 beyond the window's edge").arg(QString::fromLatin1(widget->metaObject()->className()));
        const QFontMetrics metrics = widget->fontMetrics();
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            // A label that wraps can put a long text on several lines, so its single-line width
            // says nothing about clipping.
            if (!label->wordWrap() && !label->text().isEmpty()
                && metrics.horizontalAdvance(label->text()) > label->contentsRect().width())
                clipped << QStringLiteral("label: ") + label->text();
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            if (button->text().isEmpty())
                continue;
            // Icon and text share the row, with 4 pixels counted between them: a 16 pixel icon
            // beside a 60 pixel text needs 80 pixels of contents.
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            if (metrics.horizontalAdvance(button->text()) + icon > button->contentsRect().width())
                clipped << QStringLiteral("button: ") + button->text();
        } else if (auto *table = qobject_cast<QTableWidget *>(widget)) {
            // The scroll bar's maximum is above 0 as soon as the columns together are wider than
            // the viewport.
            if (table->horizontalScrollBar()->maximum() > 0)
                clipped << QStringLiteral("table: columns beyond the right edge");
        } else if (auto *header = qobject_cast<QHeaderView *>(widget)) {
            // Titles are read through the table's header items, so a header that belongs to
            // another kind of view is passed over.
            auto *table = qobject_cast<QTableWidget *>(header->parentWidget());
            if (!table)
                continue;
            const bool horizontal = header->orientation() == Qt::Horizontal;
            const int count = horizontal ? table->columnCount() : table->rowCount();
            for (int i = 0; i < count; ++i) {
                const QTableWidgetItem *item = horizontal ? table->horizontalHeaderItem(i) : table->verticalHeaderItem(i);
                if (!item || item->text().isEmpty())
                    continue;
                // Column titles each have the width of their own section, while row titles all
                // share the width of the vertical header.
                const int room = horizontal ? header->sectionSize(i) : header->width();
                // A title may hold line breaks; the widest of its lines decides, not the length of
                // the whole text.
                const QStringList lines = item->text().split(QLatin1Char('\n'));
                int widest = 0;
                for (const QString &line : lines)
                    widest = std::max(widest, metrics.horizontalAdvance(line));
                // Leaves 4 pixels for the margins: in a 60 pixel section a 56 pixel line passes
                // and a 57 pixel one is reported.
                if (widest + 4 > room)
                    clipped << QStringLiteral("header: ") + item->text();
            }
        }
    }
    return clipped;
}

} // namespace

// Each test runs once per row of themes(). It hands look() a function that builds its widget,
// look() shows and photographs it in m_host and fills m_problems, and the test then fails on any
// problem listed there.
class tst_EditorsLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(kavtest::useEnglishCatalogues());
        QVERIFY(kavtest::useApplicationFont());
        kavtest::registerApplicationThemes(StyleHelper::Instance());
        QVERIFY(m_dir.isValid());
        // Static, so it holds for the whole process: settings live in the temporary folder from
        // here until cleanupTestCase() clears the path.
        BaseDravisoneSettings::SettingsFilePath = m_dir.filePath(QStringLiteral("Settings.xml"));
        QVERIFY(m_generator.start(QStringLiteral("Fp1-A1,Fp2-A2,O1-A1,O2-A2")));
    }

    // Runs after every data row, also after a failed one, so a widget of one theme is never on
    // screen during the next.
    void cleanup() { m_host.reset(); }

    void cleanupTestCase()
    {
        StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
        BaseDravisoneSettings::SettingsFilePath.clear();
    }

    void montageEditor_data() { themes(); }
    void montageEditor()
    {
        look(QStringLiteral("montage-editor"), QSize(480, 300),
             [this] { return new MontageEditor(&m_generator.hub); });
        // The verdict is given here and not in look(), because QVERIFY2 leaves its function with a
        // plain return, which a function that returns a widget cannot contain.
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join(QStringLiteral("; "))));
    }

    void montageListEditor_data() { themes(); }
    void montageListEditor()
    {
        MontageList montage(QString(), false);
        montage.setTitle(QStringLiteral("Automontage"));
        const QStringList names{"Fp1-A1", "Fp2-A2", "O1-A1", "O2-A2"};
        for (int i = 0; i < names.size(); ++i)
            montage.addChannel(MontageChannel(names.at(i), i, -1, 40, 2, 50, 1, 1, 0));
        // At the size the device button's dialog gives it.
        look(QStringLiteral("montage-list-editor"), QSize(), [&] {
            auto *editor = new MontageListEditor;
            editor->setMontagesFolder(m_dir.path());
            editor->setDevice(QStringLiteral("Headband"), {250, 500}, {&montage});
            return editor;
        });
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join(QStringLiteral("; "))));
    }

    void montageTitleDialog_data() { themes(); }
    void montageTitleDialog()
    {
        QWidget *shown = look(QStringLiteral("montage-title-dialog"), QSize(), [] {
            auto *dialog = new MontageTitleDialog(QStringLiteral("Automontage (2)"), true, {QStringLiteral("Automontage")});
            // The error a user meets first: a title that is taken.
            dialog->titleEdit()->setText(QStringLiteral("AUTOMONTAGE"));
            // setText() emits textChanged but not textEdited, which Qt keeps for typing, so the
            // signal is sent by hand. The title differs from the taken one in case alone and must
            // still count as taken.
            emit dialog->titleEdit()->textEdited(dialog->titleEdit()->text());
            return dialog;
        });
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join(QStringLiteral("; "))));
        // look() returns the host, so the dialog is looked up among its children. These checks
        // make sure that the picture was taken with the error on show.
        auto *dialog = shown->findChild<MontageTitleDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->errorLabel()->isVisible());
        QVERIFY(!dialog->acceptButton()->isEnabled());
    }

    void filterPanel_data() { themes(); }
    void filterPanel()
    {
        DravisoneSettings settings;
        look(QStringLiteral("filter-panel"), QSize(260, 220),
             [&] { return new DataFiltersWidget(&settings, &m_generator.hub); });
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join(QStringLiteral("; "))));
    }

    void presets_data() { themes(); }
    void presets()
    {
        RecordLabelsModel labels(nullptr, QString());
        labels.setText(0, QStringLiteral("Eyes closed"));
        labels.setText(1, QStringLiteral("Eyes open"));
        labels.setKey(2, Qt::Key_F5);
        // Filled by the function below, since look() returns the host and the checks after it need
        // the widget itself.
        RecordLabelsWidget *presets = nullptr;
        QWidget *host = look(QStringLiteral("presets"), QSize(360, 460), [&] {
            presets = new RecordLabelsWidget(&labels, &m_generator.hub);
            return presets;
        });
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join(QStringLiteral("; "))));
        // The hint outside a recording reads as text (4.5:1) at the size of
        // the labels round it.
        QLabel *notice = presets->recordingNotice();
        QVERIFY(notice->isVisible());
        const QImage image = kavtest::grabImage(host);
        const QRect area(notice->mapTo(host, QPoint()), notice->size());
        // One pixel inside the top left corner stands for the notice's background, so no letter
        // may reach that spot.
        const QColor under = kavtest::pixelAt(image, area.left() + 1, area.top() + 1);
        const double contrast = kavtest::strongestContrast(image, area, under);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        // A font set in pixels has a point size of -1, and one set in points a pixel size of -1,
        // so both are compared. With 13 pixels on both sides this is 13 >= 13 and -1 >= -1; a
        // notice and a label set in different units fail.
        for (QLabel *label : presets->findChildren<QLabel *>())
            QVERIFY2(notice->font().pixelSize() >= label->font().pixelSize()
                         && notice->font().pointSizeF() >= label->font().pointSizeF(),
                     qPrintable(label->text()));
    }

private:
    // Rows shared by all the tests here. With "fresh" false the widget is built in light and
    // switched afterwards, which shows colours that were fixed at construction; with true it never
    // sees the light theme.
    static void themes()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("light") << "light" << false;
        QTest::newRow("dark") << "dark" << false;
        QTest::newRow("dark, built fresh") << "dark" << true;
    }

    // Builds the widget in the light theme and switches live, or builds it
    // in the theme; saves the image, checks that no text is cut off and that
    // the theme's background is where the host shows, and returns the host
    // (deleted at the end of the test function).
    QWidget *look(const QString &name, QSize size, const std::function<QWidget *()> &make)
    {
        QFETCH(QString, theme);
        QFETCH(bool, fresh);
        // Must come before make(). For the row "dark" this selects light and the dark theme
        // follows once the window is up; for "dark, built fresh" dark is selected here.
        StyleHelper::Instance()->selectTheme(fresh ? theme : QStringLiteral("light"));
        m_host = std::make_unique<QWidget>();
        m_host->setObjectName(QStringLiteral("winbg"));
        m_host->setAttribute(Qt::WA_StyledBackground);
        auto *box = new QVBoxLayout(m_host.get());
        QWidget *widget = make();
        // The layout gives the widget to the host, which then deletes it. This also turns a dialog
        // into a plain child, drawn inside the host instead of in a window of its own.
        box->addWidget(widget);
        // A default QSize() is -1 by -1 and so not valid: the host then takes the size its
        // contents ask for.
        if (size.isValid())
            m_host->resize(size);
        else
            m_host->adjustSize();
        m_host->show();
        // Without an exposed window there is nothing to photograph. The list is replaced, not
        // extended, so the caller fails with this one reason.
        if (!QTest::qWaitForWindowExposed(m_host.get())) {
            m_problems = QStringList{QStringLiteral("not exposed")};
            return m_host.get();
        }
        if (!fresh)
            StyleHelper::Instance()->selectTheme(theme);
        // Lets queued work from the switch run before the picture is taken, or it could show a
        // widget halfway between the themes.
        kavtest::deliverQueued();
        const QImage image = kavtest::grabImage(m_host.get());
        // The suffix keeps the two dark rows apart: look-editors-presets-dark and
        // look-editors-presets-dark-fresh. A picture that cannot be written gives a warning and
        // does not fail the test.
        const QString file = QStringLiteral("look-editors-%1-%2%3").arg(name, theme, fresh ? QStringLiteral("-fresh") : QString());
        if (!kavtest::saveLook(image, file))
            qWarning() << "cannot write" << file;

        // Assigned, so nothing found in an earlier row carries over.
        m_problems = clippedTexts(m_host.get());
        // English throughout: no Russian source text left on the widget.
        static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
        for (QWidget *child : m_host->findChildren<QWidget *>())
            if (child->toolTip().contains(cyrillic))
                m_problems << QStringLiteral("Russian tool tip: ") + child->toolTip();
        const QColor background = StyleHelper::ThemeColor(QStringLiteral("--n-bg"));
        // Bottom left, within the margin the layout leaves round the widget, so the host itself
        // shows there: y is 298 in an image 300 high. The colour may differ by the tolerance of 8,
        // and a theme without a valid "--n-bg" skips the comparison.
        const QColor corner = kavtest::pixelAt(image, 1, image.height() - 2);
        if (background.isValid() && !kavtest::sameColour(corner, background, 8))
            m_problems << QStringLiteral("host not in the theme's background: ") + corner.name();
        return m_host.get();
    }

    QTemporaryDir m_dir;
    GeneratorHub m_generator;
    // Declared after the generator and so destroyed before it: the widgets inside hold a pointer
    // to its hub.
    std::unique_ptr<QWidget> m_host;
    QStringList m_problems;
};

QTEST_MAIN(tst_EditorsLook)
#include "tst_EditorsLook.moc"
