<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ExportListNameFormat</name>
    <message>
        <source>ExportList_Name_DateTime</source>
        <translation>Specimen|Date</translation>
    </message>
    <message>
        <source>ExportList_DateTime</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>ExportList_Filename</source>
        <translation>Filename</translation>
    </message>
</context>
<context>
    <name>CalcType</name>
    <message>
        <source>HeartRate</source>
        <translation>HR</translation>
    </message>
    <message>
        <source>VariableRange</source>
        <translation>VR</translation>
    </message>
    <message>
        <source>TensionIndex</source>
        <translation>TI</translation>
    </message>
    <message>
        <source>TensionIndexRodent</source>
        <translation>TIrod</translation>
    </message>
    <message>
        <source>VegBalanceIndex</source>
        <translation>VBI</translation>
    </message>
    <message>
        <source>VegRhythmIndex</source>
        <translation>VRI</translation>
    </message>
    <message>
        <source>AdaptProcRegIndex</source>
        <translation>ARPI</translation>
    </message>
    <message>
        <source>HF_percent</source>
        <translation>HF%</translation>
    </message>
    <message>
        <source>LF_percent</source>
        <translation>LF%</translation>
    </message>
    <message>
        <source>VLF_percent</source>
        <translation>VLF%</translation>
    </message>
    <message>
        <source>LFtoHF</source>
        <translation>LF/HF</translation>
    </message>
    <message>
        <source>HeartRateDescription</source>
        <translation>Heart rate (bpm)</translation>
    </message>
    <message>
        <source>RRNNDescription</source>
        <translation>Average RR duration (ms)</translation>
    </message>
    <message>
        <source>SDNNDescription</source>
        <translation>Standard deviation of normal RR intervals (ms)</translation>
    </message>
    <message>
        <source>RMSSDDescription</source>
        <translation>Square root of mean-square sequential RR intervals (ms)</translation>
    </message>
    <message>
        <source>pNN3Description</source>
        <translation>Percentage of RR intervals, different from the previous one for more than 3 ms (%)</translation>
    </message>
    <message>
        <source>pNN5Description</source>
        <translation>Percentage of RR intervals, different from the previous one for more than 5 ms (%)</translation>
    </message>
    <message>
        <source>pNN10Description</source>
        <translation>Percentage of RR intervals, different from the previous one for more than 10 ms (%)</translation>
    </message>
    <message>
        <source>CVDescription</source>
        <translation>Variation coefficient - normalized evaluation of SDRR (%), CV = SDNN / RRNN * 100%</translation>
    </message>
    <message>
        <source>MoDescription</source>
        <translation>Mode - most occuring RR intervals value range (ms)</translation>
    </message>
    <message>
        <source>AMoDescription</source>
        <translation>Mode amplitude - the amount of cardiosignals equal to the Mode value</translation>
    </message>
    <message>
        <source>MinDescription</source>
        <translation>Minimum RR value</translation>
    </message>
    <message>
        <source>MaxDescription</source>
        <translation>Maximum RR value</translation>
    </message>
    <message>
        <source>VariableRangeDescription</source>
        <translation>Variation range - difference between max and min value of RR intervals (ms)</translation>
    </message>
    <message>
        <source>TensionIndexDescription</source>
        <translation>Tension index, TI=AMo/(2×VR×Mo)</translation>
    </message>
    <message>
        <source>TensionIndexRodentDescription</source>
        <translation>Tension index [for rodents], TI=(AMo/(2×VR×Mo))×(50/7,8)×1000</translation>
    </message>
    <message>
        <source>VegBalanceIndexDescription</source>
        <translation>Vegetation balance index, VBI = AMo/VR</translation>
    </message>
    <message>
        <source>VegRhythmIndexDescription</source>
        <translation>Vegetation rhythm index, VRI = 1/(Mo×VR)</translation>
    </message>
    <message>
        <source>AdaptProcRegIndexDescription</source>
        <translation>Adaptation index of regulatory processes, ARPI = AMo/Mo</translation>
    </message>
    <message>
        <source>TPDescription</source>
        <translation>Spectrum power (ms²) in frequency range of</translation>
    </message>
    <message>
        <source>HFDescription</source>
        <translation>High frequency spectrum power (ms²) in range of</translation>
    </message>
    <message>
        <source>LFDescription</source>
        <translation>Low frequency spectrum power (ms²) in range of</translation>
    </message>
    <message>
        <source>VLFDescription</source>
        <translation>Very low frequency spectrum power (ms²) in range of</translation>
    </message>
    <message>
        <source>HF_percentDescription</source>
        <translation>High frequency spectrum portion (%)</translation>
    </message>
    <message>
        <source>LF_percentDescription</source>
        <translation>Low frequency spectrum portion (%)</translation>
    </message>
    <message>
        <source>VLF_percentDescription</source>
        <translation>Very low frequency spectrum portion (%)</translation>
    </message>
    <message>
        <source>LFtoHFDescription</source>
        <translation>Vagosympathetic interaction index</translation>
    </message>
    <message>
        <source>ICDescription</source>
        <translation>Index of centralization, IC = (LF + HF) / VLF</translation>
    </message>
</context>
<context>
    <name>Generic</name>
    <message>
        <source>ms2</source>
        <translation>ms²</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
</context>
<context>
    <name>DimensionRR</name>
    <message>
        <source>BPM</source>
        <translation>BPM</translation>
    </message>
    <message>
        <source>MS</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
</context>
<context>
    <name>ECGProcessingTemplate</name>
    <message>
        <source>Human</source>
        <translation>Human</translation>
    </message>
    <message>
        <source>Rodent</source>
        <translation>Rodent</translation>
    </message>
</context>
</TS>
