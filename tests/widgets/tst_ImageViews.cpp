/*
 * Tests the classes that keep, show and create images. An ImageHolder keeps a picture and signals
 * changes; an ImageHolderViewer draws the picture of a holder that it follows only while shown; an
 * ImageWidget draws a picture of its own. The drawing tests use solid colours, grab the widget and
 * compare the bounds of the colour with the expected rectangle, so scaling and alignment are
 * checked together. The viewer also reports that rectangle in its redrawn signal, which receivers
 * can use to paint on top.
 */
#include <QtTest>

#include "ImageHolder.h"
#include "ImageHolderViewer.h"
#include "ImageUtilities.h"
#include "ImageWidget.h"
#include "PaintTestSupport.h"
#include "WatchedImageHolder.h"

#include <QPainter>

using kavtest::colourBounds;
using kavtest::grabImage;

namespace {

QImage filled(int width, int height, QColor colour = Qt::red)
{
    // An opaque format, so the grabbed colour is the fill itself without any background mixed in.
    // Red is the default that the bounds checks look for.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class tst_ImageViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The redrawn signal carries a QPainter pointer, and QSignalSpy stores arguments as
        // QVariant, so the type has to be known before a spy records it.
        qRegisterMetaType<QPainter *>();
    }

    // --- ImageHolder ---

    void holderSignalsFollowTheImage()
    {
        ImageHolder holder;
        // A new holder is not empty: it starts with a picture of 3 x 2.
        QCOMPARE(holder.getImage().size(), QSize(3, 2));
        QCOMPARE(holder.getWidth(), 3);
        QCOMPARE(holder.getHeight(), 2);

        QSignalSpy width(&holder, &ImageHolder::widthChanged);
        QSignalSpy height(&holder, &ImageHolder::heightChanged);
        QSignalSpy image(&holder, &ImageHolder::imageChanged);

        // A new picture is announced even if its size stays the same; the size signals are sent
        // only on a real change.
        holder.setImage(filled(3, 2));   // same size as the first picture
        QCOMPARE(width.count(), 0);
        QCOMPARE(height.count(), 0);
        QCOMPARE(image.count(), 1);

        holder.setImage(filled(640, 360));
        // Only the height differs from the picture before, so the width signal stays at one while
        // the height signal reaches two.
        holder.setImage(filled(640, 480));
        QCOMPARE(width.count(), 1);
        QCOMPARE(height.count(), 2);
        QCOMPARE(height.last().at(0).toInt(), 480);
        QCOMPARE(image.count(), 3);

        // Going from 640 x 480 to 10 x 10 also raises the width signal count to two, which the
        // total of three further down relies on.
        holder.setEmptyImage(Qt::red);
        QCOMPARE(holder.getImage().size(), QSize(10, 10));
        QCOMPARE(holder.getImage().pixelColor(5, 5), QColor(Qt::red));
        QCOMPARE(holder.property("width").toInt(), 10);
        QCOMPARE(image.count(), 4);

        // Set by hand, the size changes alone.
        holder.setWidth(20);
        // The repeated value sends no signal, and the picture itself keeps its width of 10.
        holder.setWidth(20);
        QCOMPARE(width.count(), 3);
        QCOMPARE(holder.getImage().width(), 10);
    }

    void holderKeepsACopy()
    {
        ImageHolder holder;
        QImage source = filled(4, 4, Qt::blue);
        holder.setImage(source);
        // The temporary painter ends with this statement, so the source is already green when the
        // holder is read. A holder that shared the pixels would show it.
        QPainter(&source).fillRect(source.rect(), Qt::green);
        QCOMPARE(holder.getImage().pixelColor(1, 1), QColor(Qt::blue));

        QPixmap pixmap(6, 5);
        pixmap.fill(Qt::yellow);
        holder.setPixmap(pixmap);
        QCOMPARE(holder.getImage().size(), QSize(6, 5));
        QCOMPARE(holder.getImage().pixelColor(2, 2), QColor(Qt::yellow));
    }

    // --- ImageHolderViewer ---

    void viewerFollowsWhileShown()
    {
        // Declared before the viewer, so the holder is destroyed after it.
        WatchedImageHolder holder;
        ImageHolderViewer viewer;
        viewer.resize(100, 100);
        QSignalSpy holderChanged(&viewer, &ImageHolderViewer::imageHolderChanged);
        viewer.setImageHolder(&holder);
        QCOMPARE(holderChanged.count(), 1);
        QCOMPARE(viewer.getImageHolder(), &holder);
        QCOMPARE(holder.followers(), 0);   // not shown yet

        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QCOMPARE(holder.followers(), 1);

        QSignalSpy drawn(&viewer, &ImageHolderViewer::redrawn);
        holder.setImage(filled(20, 20));
        // Painting happens later in the event loop, so the check is retried instead of made once.
        QTRY_VERIFY(drawn.count() > 0);

        // Hiding drops the connection at once, and the next show makes a single new one.
        viewer.hide();
        QCOMPARE(holder.followers(), 0);
        viewer.show();
        QCOMPARE(holder.followers(), 1);   // once, however often it is shown

        // Not viewing takes effect at the next show or hide.
        QSignalSpy viewing(&viewer, &ImageHolderViewer::isViewingChanged);
        // Unlike the size of a holder, this setter signals on every call, also when the value
        // stays the same: two calls, two signals.
        viewer.setIsViewing(false);
        viewer.setIsViewing(false);
        QCOMPARE(viewing.count(), 2);
        QCOMPARE(holder.followers(), 1);
        // The hide ends the connection, and the show does not renew it while viewing is off.
        viewer.hide();
        viewer.show();
        QCOMPARE(holder.followers(), 0);
        viewer.setIsViewing(true);
        // Setting the holder on a visible viewer connects right away, so no further hide and show
        // is needed.
        viewer.setImageHolder(&holder);
        QCOMPARE(holder.followers(), 1);
    }

    void viewerOutlivesItsHolder()
    {
        ImageHolderViewer viewer;
        viewer.resize(80, 60);
        // On the heap, because it must be deleted while the viewer is still showing it.
        auto *holder = new ImageHolder;
        holder->setImage(filled(8, 6, Qt::green));
        viewer.setImageHolder(holder);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        delete holder;
        // The viewer's pointer has to clear itself, or the next paint would use a deleted holder.
        QCOMPARE(viewer.getImageHolder(), nullptr);
        // Without a holder: the black picture.
        QCOMPARE(grabImage(&viewer).pixelColor(40, 30), QColor(Qt::black));
    }

    void viewerFitsAndAligns_data()
    {
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<QSize>("image");     // empty: no holder
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QRect>("drawn");
        const int centre = Qt::AlignCenter;
        // Scaled to the full height, the square becomes 200 x 200 and leaves 200 pixels of width:
        // 100 on the left when centred, none when left-aligned, 200 when right-aligned.
        QTest::newRow("square in wide, centred") << QSize(400, 200) << QSize(100, 100) << centre << QRect(100, 0, 200, 200);
        QTest::newRow("square in wide, left") << QSize(400, 200) << QSize(100, 100) << int(Qt::AlignLeft) << QRect(0, 0, 200, 200);
        QTest::newRow("square in wide, right") << QSize(400, 200) << QSize(100, 100) << int(Qt::AlignRight) << QRect(200, 0, 200, 200);
        // Here the width is filled and the height has room: (400 - 100) / 2 = 150 above the
        // picture. The rows with a single flag work because the other direction has nothing to
        // spare.
        QTest::newRow("wide in tall, centred") << QSize(200, 400) << QSize(100, 50) << centre << QRect(0, 150, 200, 100);
        QTest::newRow("wide in tall, top") << QSize(200, 400) << QSize(100, 50) << int(Qt::AlignTop) << QRect(0, 0, 200, 100);
        QTest::newRow("wide in tall, bottom") << QSize(200, 400) << QSize(100, 50) << int(Qt::AlignBottom) << QRect(0, 300, 200, 100);
        QTest::newRow("right, 100 to spare") << QSize(300, 100) << QSize(200, 100) << int(Qt::AlignRight | Qt::AlignVCenter)
                                             << QRect(100, 0, 200, 100);
        // 400 x 100 shrinks to 60 x 15; of the 45 rows left, 45 / 2 = 22 go above, rounded down.
        QTest::newRow("shrunk") << QSize(60, 60) << QSize(400, 100) << centre << QRect(0, 22, 60, 15);
        QTest::newRow("no holder, 4:3 fits") << QSize(400, 300) << QSize() << centre << QRect(0, 0, 400, 300);
        // The picture shown without a holder has the ratio 4:3, so a height of 300 gives a width
        // of 400 and 50 pixels on either side.
        QTest::newRow("no holder, wide widget") << QSize(500, 300) << QSize() << centre << QRect(50, 0, 400, 300);
    }
    void viewerFitsAndAligns()
    {
        QFETCH(QSize, widget);
        QFETCH(QSize, image);
        QFETCH(int, alignment);
        QFETCH(QRect, drawn);

        ImageHolder holder;
        ImageHolderViewer viewer;
        viewer.resize(widget);
        viewer.setImageAlignment(Qt::Alignment(alignment));
        if (!image.isEmpty()) {
            holder.setImage(filled(image.width(), image.height()));
            viewer.setImageHolder(&holder);
        }
        // Created after the setup, so that the single grab accounts for the one signal expected.
        QSignalSpy redrawn(&viewer, &ImageHolderViewer::redrawn);
        const QImage grabbed = grabImage(&viewer);
        QCOMPARE(colourBounds(grabbed, image.isEmpty() ? QColor(Qt::black) : QColor(Qt::red)), drawn);
        QCOMPARE(redrawn.count(), 1);
        // Argument 0 is the painter, whose painting is over by now, so only the four numbers after
        // it are read.
        const QList<QVariant> args = redrawn.at(0);
        QCOMPARE(QRect(args.at(1).toInt(), args.at(2).toInt(), args.at(3).toInt(), args.at(4).toInt()), drawn);
    }

    void receiverDrawsOverThePicture()
    {
        ImageHolder holder;
        holder.setImage(filled(100, 100));
        ImageHolderViewer viewer;
        viewer.resize(200, 100);
        viewer.setImageHolder(&holder);
        // The lambda runs inside the paint event, after the picture is drawn, so its green lands
        // on top. With no alignment set the picture is centred and starts at x = (200 - 100) / 2 =
        // 50.
        connect(&viewer, &ImageHolderViewer::redrawn, &viewer, [](QPainter *p, int x, int y, int, int) {
            p->fillRect(x, y, 10, 10, Qt::green);
        });
        const QImage grabbed = grabImage(&viewer);
        QCOMPARE(colourBounds(grabbed, Qt::green), QRect(50, 0, 10, 10));
        QCOMPARE(grabbed.pixelColor(100, 50), QColor(Qt::red));
    }

    void viewerDrawsNothingForAnEmptyPicture()
    {
        ImageHolder holder;
        // A holder with a null picture is not the same as no holder: neither the black picture nor
        // the redrawn signal may appear.
        holder.setImage(QImage());
        ImageHolderViewer viewer;
        viewer.resize(100, 100);
        viewer.setImageHolder(&holder);
        QSignalSpy redrawn(&viewer, &ImageHolderViewer::redrawn);
        const QImage grabbed = grabImage(&viewer);
        QCOMPARE(redrawn.count(), 0);
        QCOMPARE(colourBounds(grabbed, Qt::black), QRect());
    }

    // --- ImageWidget ---

    void imageWidgetFitsAndCentres_data()
    {
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("wide image") << QSize(200, 200) << QSize(100, 50) << int(Qt::FastTransformation) << QRect(0, 50, 200, 100);
        QTest::newRow("tall image") << QSize(200, 200) << QSize(50, 100) << int(Qt::FastTransformation) << QRect(50, 0, 100, 200);
        QTest::newRow("smooth") << QSize(300, 100) << QSize(40, 40) << int(Qt::SmoothTransformation) << QRect(100, 0, 100, 100);
        // 101 - 50 leaves 51 columns, and 51 / 2 is rounded down to 25 on the left.
        QTest::newRow("odd space") << QSize(101, 50) << QSize(10, 10) << int(Qt::FastTransformation) << QRect(25, 0, 50, 50);
    }
    void imageWidgetFitsAndCentres()
    {
        QFETCH(QSize, widget);
        QFETCH(QSize, image);
        QFETCH(int, mode);
        QFETCH(QRect, drawn);

        ImageWidget view;
        view.resize(widget);
        // Grabbed before an image is set: the widget must paint without one and show no red.
        QCOMPARE(colourBounds(grabImage(&view), Qt::red), QRect());
        view.setTransformationMode(Qt::TransformationMode(mode));
        view.setImage(filled(image.width(), image.height()));
        QCOMPARE(colourBounds(grabImage(&view), Qt::red), drawn);
    }

    // A black and a white pixel side by side, enlarged 100 times: the fast
    // mode keeps the edge hard, the smooth one blends it into greys. The
    // holder viewer always scales fast.
    void scalingModes_data()
    {
        QTest::addColumn<bool>("viewer");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("blended");
        QTest::newRow("widget, fast") << false << int(Qt::FastTransformation) << false;
        QTest::newRow("widget, smooth") << false << int(Qt::SmoothTransformation) << true;
        QTest::newRow("viewer") << true << int(Qt::FastTransformation) << false;
    }
    void scalingModes()
    {
        QFETCH(bool, viewer);
        QFETCH(int, mode);
        QFETCH(bool, blended);

        QImage edge(2, 1, QImage::Format_RGB32);
        edge.setPixelColor(0, 0, Qt::black);
        edge.setPixelColor(1, 0, Qt::white);
        ImageHolder holder;
        ImageHolderViewer holderView;
        ImageWidget view;
        // Both widgets exist in every row, but only the one under test gets the image and is
        // grabbed.
        QWidget *shown = &view;
        if (viewer) {
            holder.setImage(edge);
            holderView.setImageHolder(&holder);
            shown = &holderView;
        } else {
            view.setTransformationMode(Qt::TransformationMode(mode));
            view.setImage(edge);
        }
        shown->resize(200, 100);
        const QImage image = grabImage(shown);
        int greys = 0;
        for (int x = 0; x < 200; ++x) {
            const int level = qGray(image.pixel(x, 50));
            // The limits leave room for small rounding errors near black and white, so only real
            // blends count as grey.
            if (level > 10 && level < 245)
                ++greys;
        }
        QCOMPARE(greys > 0, blended);
        // Blending happens between the centres of the two source pixels, at 50 and 150, so columns
        // 10 and 190 stay pure in either mode.
        QCOMPARE(qGray(image.pixel(10, 50)), 0);
        QCOMPARE(qGray(image.pixel(190, 50)), 255);
    }

    // --- ImageUtilities ---

    void cleanImage_data()
    {
        QTest::addColumn<uint>("width");
        QTest::addColumn<uint>("height");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("null");
        // One side of zero is enough for a null image, whichever side it is.
        QTest::newRow("no width") << 0u << 10u << int(QImage::Format_ARGB32) << true;
        QTest::newRow("no height") << 10u << 0u << int(QImage::Format_ARGB32) << true;
        QTest::newRow("ARGB32") << 5u << 4u << int(QImage::Format_ARGB32) << false;
        // Three pixels of 3 bytes make 9, while QImage pads its rows to 12, so this row covers
        // lines with padding.
        QTest::newRow("RGB888") << 3u << 7u << int(QImage::Format_RGB888) << false;
    }
    void cleanImage()
    {
        QFETCH(uint, width);
        QFETCH(uint, height);
        QFETCH(int, format);
        QFETCH(bool, null);

        const QImage image = ImageUtilities::cleanImage(width, height, QColor(10, 200, 30), QImage::Format(format));
        QCOMPARE(image.isNull(), null);
        // A null image has no size, format or pixels to compare.
        if (null)
            return;
        QCOMPARE(image.size(), QSize(int(width), int(height)));
        QCOMPARE(image.format(), QImage::Format(format));
        // Converted to one format, so the same colour search works for any row; the bounds must
        // reach all four sides of the image.
        QCOMPARE(colourBounds(image.convertToFormat(QImage::Format_ARGB32), QColor(10, 200, 30)), image.rect());
    }
};

// Supplies a main function with the application object, which widgets need before they can be
// created.
QTEST_MAIN(tst_ImageViews)
#include "tst_ImageViews.moc"
