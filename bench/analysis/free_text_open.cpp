// Peak memory and time of reading a record's settings file whose comment is
// a document of hundreds of megabytes, the way the records page opens the
// record's analysis (its subject and comment read whole), and of the
// analysis save that follows the opening. One step per process, so that
// each peak belongs to its step alone:
//
//   bench_free_text_open write <record.edf> [megabytes = 500] [form = plain|base64|cdata|doctype]
//       the comment: lines of Russian and English notes; "base64" puts a
//       form feed in it, which the program stores in its base64 form;
//       "cdata" writes it in a section of character data, as other
//       programs do; "doctype" declares an entity of 4000 characters in a
//       document type and writes the comment as references to it (a file
//       the program refuses)
//   bench_free_text_open open <record.edf>
//   bench_free_text_open bounded <record.edf>
//       reads the beginning of the subject and the comment, as the overall
//       table and the RR export do
//   bench_free_text_open save <record.edf>
//       opens, then saves the analysis as the page does after an opening
//
// Prints the resident memory before the step, its peak during it and the
// time it took; "one decoded copy" is the comment as the program holds it
// (two bytes a character). Targets: the opening peaks under 1.5 decoded
// copies above where it started, the save under one more; a bounded
// reading and a refused file take a few megabytes.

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

int writeSettings(const QString &record, qint64 megabytes, const QByteArray &form)
{
    const bool base64 = form == "base64";
    const bool cdata = form == "cdata";
    const bool doctype = form == "doctype";
    QFile file(record + QStringLiteral(".settings"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return 1;
    }
    const QByteArray line = "Пациент в покое, пульс ровный; at rest, then a walk of 10 min, notes as pasted.\n";
    QByteArray block;
    // Whole groups of three bytes, so that the base64 of each block has no
    // padding and the blocks' base64 joins into that of the whole text.
    while (block.size() < 3 * 1024 * 1024 || block.size() % 3 != 0)
        block += line;
    if (doctype) {
        block.clear();
        while (block.size() < 3 * 1024 * 1024)
            block += "&e;";
    }
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    if (doctype)
        file.write("<!DOCTYPE Experiment [ <!ENTITY e \"" + QByteArray(4000, 'x') + "\"> ]>\n");
    file.write("<Experiment>\n    <PatientName>Subject</PatientName>\n    <PatientComment");
    file.write(base64 ? " encoding=\"base64\">" : cdata ? "><![CDATA[" : ">");
    const qint64 total = megabytes * 1024 * 1024;
    for (qint64 written = 0; written < total; written += block.size()) {
        // Whole base64 groups per block: the blocks join into one text.
        const QByteArray part = base64 ? (written == 0 ? QByteArray("\f") + block.chopped(1) : block).toBase64() : block;
        if (file.write(part) != part.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    file.write(cdata ? "]]></PatientComment>\n" : "</PatientComment>\n");
    file.write("    <ECGTemplate>Human</ECGTemplate>\n</Experiment>\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s write|open|bounded|save <record.edf> [megabytes] [plain|base64|cdata|doctype]\n",
                     argv[0]);
        return 2;
    }
    const QString record = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "write") == 0)
        return writeSettings(record, argc > 3 ? std::atoll(argv[3]) : 500, argc > 4 ? QByteArray(argv[4]) : "plain");
    const bool save = std::strcmp(argv[1], "save") == 0;
    Experiment experiment(record, false, Experiment::SettingsOnly);
    // The overall table's cells hold this much of a comment.
    if (std::strcmp(argv[1], "bounded") == 0)
        experiment.readFreeTextsUpTo(32767);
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
    if (!ok)
        std::printf("why: %s\n", qPrintable(experiment.errorString()));
    return ok ? 0 : 1;
}
