#pragma once

// One annotation of the wavelet ECG annotator: a sample index and a code, the
// index into ECGAnnotationNames.
struct EcgAnnotationRecord
{
    int position = 0;
    int code = 0;
    int aux = -1; // not used; kept for the record layout
};
