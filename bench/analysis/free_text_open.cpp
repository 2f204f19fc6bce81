// Peak memory and time of reading a record's settings file whose comment is
// a document of hundreds of megabytes, the way the records page opens the
// record's analysis (its subject and comment read whole), and of the
// analysis save that follows the opening. One step per process, so that
// each peak belongs to its step alone:
//
//   bench_free_text_open write <record.edf> [megabytes = 500] [form = plain|base64]
//       the comment: lines of Russian and English notes; "base64" puts a
//       form feed in it, which the program stores in its base64 form
//   bench_free_text_open open <record.edf>
//   bench_free_text_open save <record.edf>
//       opens, then saves the analysis as the page does after an opening
//
// Prints the resident memory before the step, its peak during it and the
// time it took; "one decoded copy" is the comment as the program holds it
// (two bytes a character). Target: the opening peaks under 1.5 decoded
// copies above where it started.

#include "Experiment.h"
#include "ProcStatus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool resetPeak()
{
    FILE *refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool ok = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && ok;
}

int writeSettings(const QString &record, qint64 megabytes, bool base64)
{
    QFile file(record + QStringLiteral(".settings"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return 1;
    }
    const QByteArray line = "Пациент в покое, пульс ровный; at rest, then a walk of 10 min, notes as pasted.\n";
    QByteArray block;
    while (block.size() < 3 * 1024 * 1024)
        block += line;
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Experiment>\n    <PatientName>Subject</PatientName>\n"
               "    <PatientComment");
    file.write(base64 ? " encoding=\"base64\">" : ">");
    const qint64 total = megabytes * 1024 * 1024;
    for (qint64 written = 0; written < total; written += block.size()) {
        // Whole base64 groups per block: the blocks join into one text.
        const QByteArray part = base64 ? (written == 0 ? QByteArray("\f") + block.chopped(1) : block).toBase64() : block;
        if (file.write(part) != part.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    file.write("</PatientComment>\n    <ECGTemplate>Human</ECGTemplate>\n</Experiment>\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s write|open|save <record.edf> [megabytes] [plain|base64]\n", argv[0]);
        return 2;
    }
    const QString record = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "write") == 0)
        return writeSettings(record, argc > 3 ? std::atoll(argv[3]) : 500, argc > 4 && std::strcmp(argv[4], "base64") == 0);
    const bool save = std::strcmp(argv[1], "save") == 0;
    Experiment experiment(record, false, Experiment::SettingsOnly);
    if (save && !experiment.reload()) {
        std::fprintf(stderr, "the settings file was not read completely\n");
        return 1;
    }
    const long before = procStatusKiB("VmRSS");
    if (!resetPeak())
        std::fprintf(stderr, "the resident peak cannot be reset: it counts from the start\n");
    QElapsedTimer timer;
    timer.start();
    const bool ok = save ? experiment.save() : experiment.reload();
    const qint64 ms = timer.elapsed();
    const long peak = procStatusKiB("VmHWM");
    const double copyMiB = experiment.getPatientComment().size() * 2.0 / (1024 * 1024);
    std::printf("%s: %s, %lld ms, resident %ld MiB before, peak %ld MiB (+%ld MiB), one decoded copy %.0f MiB, "
                "load %.1f\n",
                argv[1], ok ? "done" : "FAILED", (long long)ms, before / 1024, peak / 1024, (peak - before) / 1024,
                copyMiB, procLoadAverage());
    return ok ? 0 : 1;
}
