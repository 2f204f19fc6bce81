/* Independent reader for the interoperability tests: prints what the
 * Debian-packaged EDF library reads from a file, so a test can compare it with
 * what our own layer reads. Links only that library, never ours: both export
 * functions and types of the same names.
 *
 * Usage: edfcheck <file> [<samples-out>]
 * stdout: one "key<TAB>value" line per header field, signal and annotation;
 * samples-out: every signal's physical samples as native doubles, signal after
 * signal. Exit code 1 with "error<TAB><code>" when the file does not open. */

#include <edflib.h>
#include <stdio.h>
#include <stdlib.h>

static struct edf_hdr_struct header;

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: edfcheck <file> [<samples-out>]\n");
        return 2;
    }
    if (edfopen_file_readonly(argv[1], &header, EDFLIB_READ_ALL_ANNOTATIONS) != 0) {
        printf("error\t%d\n", header.filetype);
        return 1;
    }
    printf("type\t%d\n", header.filetype);
    printf("signals\t%d\n", header.edfsignals);
    printf("file_duration\t%lld\n", header.file_duration);
    printf("start\t%04d-%02d-%02d %02d:%02d:%02d +%lld\n", header.startdate_year,
           header.startdate_month, header.startdate_day, header.starttime_hour,
           header.starttime_minute, header.starttime_second, header.starttime_subsecond);
    printf("patient\t%s\n", header.patient);
    printf("recording\t%s\n", header.recording);
    printf("patient_code\t%s\n", header.patientcode);
    printf("sex\t%s\n", header.gender);
    printf("birth_date\t%s\n", header.birthdate);
    printf("patient_name\t%s\n", header.patient_name);
    printf("patient_additional\t%s\n", header.patient_additional);
    printf("admin_code\t%s\n", header.admincode);
    printf("technician\t%s\n", header.technician);
    printf("equipment\t%s\n", header.equipment);
    printf("recording_additional\t%s\n", header.recording_additional);
    printf("record_duration\t%lld\n", header.datarecord_duration);
    printf("records\t%lld\n", header.datarecords_in_file);
    printf("annotation_count\t%lld\n", header.annotations_in_file);
    for (int i = 0; i < header.edfsignals; ++i) {
        const struct edf_param_struct *s = &header.signalparam[i];
        printf("signal\t%s|%lld|%.10g|%.10g|%d|%d|%d|%s|%s|%s\n", s->label, s->smp_in_file,
               s->phys_max, s->phys_min, s->dig_max, s->dig_min, s->smp_in_datarecord,
               s->physdimension, s->prefilter, s->transducer);
    }
    for (long long i = 0; i < header.annotations_in_file; ++i) {
        struct edf_annotation_struct a;
        if (edf_get_annotation(header.handle, (int)i, &a) != 0) {
            printf("error\tannotation %lld\n", i);
            edfclose_file(header.handle);
            return 1;
        }
        printf("annotation\t%lld|%lld|%s|%s\n", a.onset, a.duration_l, a.duration, a.annotation);
    }
    int result = 0;
    if (argc > 2) {
        FILE *out = fopen(argv[2], "wb");
        if (!out) {
            edfclose_file(header.handle);
            return 2;
        }
        for (int i = 0; i < header.edfsignals && result == 0; ++i) {
            long long left = header.signalparam[i].smp_in_file;
            double block[4096];
            while (left > 0) {
                const int n = left < 4096 ? (int)left : 4096;
                if (edfread_physical_samples(header.handle, i, n, block) != n
                    || fwrite(block, sizeof(double), (size_t)n, out) != (size_t)n) {
                    printf("error\tsamples of signal %d\n", i);
                    result = 1;
                    break;
                }
                left -= n;
            }
        }
        if (fclose(out) != 0)
            result = 2;
    }
    edfclose_file(header.handle);
    return result;
}
