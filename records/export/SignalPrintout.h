#pragma once

#include "GeneralDataGraphic.h"

#include <QCoreApplication>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class Experiment;
class ExportJob;
class GeneralDataProvider;
class QPageLayout;
class QPainter;
class QWidget;

// The printout of a record's whole signal as the ECG view shows it: page
// after page at the view's scales with 20 mm margins, every channel in the
// print's colours, and over each page a header (the record's name, subject
// and start) beside the scales and the page's number. A day at the usual
// scale is thousands of A2 pages, so the printout is made on the window's
// thread from what the view draws (a copy) and from samples of the record
// that another thread may read, then written on a worker page by page while
// the window goes on.
class SignalPrintout
{
    Q_DECLARE_TR_FUNCTIONS(SignalPrintout)
public:
    // scene: what the view draws, with samples in place of its provider,
    // read only by the thread that prints. mmPerSecond: the view's
    // horizontal scale; the vertical one is the scene's.
    SignalPrintout(GeneralDataGraphic::Scene scene, float mmPerSecond, std::shared_ptr<GeneralDataProvider> samples,
                   QString header);

    // How the record falls onto pages of the given paintable area (device
    // pixels) at the given resolution: the signal's area inside the margins
    // and under the header line, the seconds per page and the page count (0
    // when nothing can be printed).
    struct Layout
    {
        QRect area;
        double dotsPerMm = 0;
        double secondsPerPage = 0;
        int pages = 0;
        int headerHeight = 0;
    };
    Layout layout(const QRect &paintRect, double dotsPerMm) const;
    // One page of the printout, painted from the page's top left corner.
    void printPage(QPainter &p, const Layout &layout, int index) const;

    // Dots per inch of the PDF.
    static constexpr int kResolution = 300;
    // The sheet: A2 landscape inside the margins printers keep by default.
    static QPageLayout pageLayout();

    // Told the page about to be drawn (from 0) and the pages in all, and the
    // pages in all once more when the last is drawn; false to stop.
    using Progress = std::function<bool(int page, int pages)>;
    struct Result
    {
        bool written = false;
        // Why it was not written; empty when it was stopped.
        QString error;
    };
    // Writes the printout as a PDF at pdfPath, on the calling thread. A file
    // already there is replaced only once the new one is complete, and keeps
    // its mode; stopped, failed or killed, the printout leaves no file of its
    // own (ReplacingFile).
    Result write(const QString &pdfPath, const Progress &progress) const;

    // The proposed file: the record's path with its record suffix replaced
    // by "-signal.pdf", never the record itself.
    static QString proposedName(const QString &recordPath);
    // The line over every page: the record's file name, its subject and the
    // start of the recording.
    static QString header(const QString &recordPath, const Experiment *experiment);

    // "Signal to PDF" for the record the graph shows: asks for the file and
    // prints on a worker with a progress window, then hands the file to the
    // desktop, or names it and the reason in a box. The job, a child of
    // parent, or null when nothing was started (no file chosen; a file of
    // the record, a link to one or a folder chosen, or a record without
    // signal channels, each refused with a warning).
    static ExportJob *exportSignalPdf(QWidget *parent, const QString &recordPath, const Experiment *experiment,
                                      const GeneralDataGraphic &graph);

private:
    GeneralDataGraphic::Scene m_scene;
    float m_horizontalScale = 0;
    std::shared_ptr<GeneralDataProvider> m_samples;
    QString m_header;
};
