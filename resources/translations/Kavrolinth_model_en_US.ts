<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Generic</name>
    <message>
        <source>1.Common</source>
        <translation>Common</translation>
    </message>
    <message>
        <source>2.DataProcessing</source>
        <translation>Data processing</translation>
    </message>
    <message>
        <source>2.Devices</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>3.UI</source>
        <translation>UI</translation>
    </message>
    <message>
        <source>3.Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>StartDeviceSearchOnStartup</source>
        <translation>Device search on startup</translation>
    </message>
    <message>
        <source>AdvancedSettings</source>
        <translation>Advanced settings</translation>
    </message>
    <message>
        <source>HPF</source>
        <translation>HPF</translation>
    </message>
    <message>
        <source>LPF</source>
        <translation>LPF</translation>
    </message>
    <message>
        <source>BSF</source>
        <translation>BSF</translation>
    </message>
    <message>
        <source>BSF2</source>
        <translation>BSF2</translation>
    </message>
    <message>
        <source>UseFIRFilter</source>
        <translation>Use FIR filters</translation>
    </message>
    <message>
        <source>HPFOrder</source>
        <translation>HPF order</translation>
    </message>
    <message>
        <source>LPFOrder</source>
        <translation>LPF order</translation>
    </message>
    <message>
        <source>HPFOrderFIR</source>
        <translation>HPF order</translation>
    </message>
    <message>
        <source>LPFOrderFIR</source>
        <translation>LPF order</translation>
    </message>
    <message>
        <source>FullScreen</source>
        <translation>Full screen mode</translation>
    </message>
    <message>
        <source>VisualYScale</source>
        <translation>Vertical signal scale</translation>
    </message>
    <message>
        <source>VisualXSeconds</source>
        <translation>Horizontal signal scale</translation>
    </message>
    <message>
        <source>VisualYOfflineScaleuVPerMM</source>
        <translation>Vertical signal scale (for EDF)</translation>
    </message>
    <message>
        <source>VisualXOfflineMMPerSecond</source>
        <translation>Horizontal signal scale (for EDF)</translation>
    </message>
    <message>
        <source>VisualAntialiasing</source>
        <translation>Pixel antialiasing</translation>
    </message>
    <message>
        <source>VisualRawGraphicMode</source>
        <translation>No visual approximation</translation>
    </message>
    <message>
        <source>CheckForNewVersion</source>
        <translation>Check for new versions</translation>
    </message>
    <message>
        <source>ForcedVersionCheck</source>
        <translation>Forced version update behavior</translation>
    </message>
    <message>
        <source>DeviceDebug</source>
        <translation>Enabled debugging devices</translation>
    </message>
    <message>
        <source>RecordRawEDFAlongside</source>
        <translation>Additional raw data record</translation>
    </message>
    <message>
        <source>RecordTDFAlongside</source>
        <translation>Additional data record in text format</translation>
    </message>
    <message>
        <source>TW2_Frequency</source>
        <translation>Tamsoly (TW2): sampling rate</translation>
    </message>
    <message>
        <source>EmgVira_Frequency</source>
        <translation>EMG-VIRA: sampling rate</translation>
    </message>
    <message>
        <source>EcgVira_Frequency</source>
        <translation>ECG-VIRA: sampling rate</translation>
    </message>
    <message>
        <source>UpdateServer</source>
        <translation>Update server</translation>
    </message>
    <message>
        <source>Update server address; no update check while empty</source>
        <translation>Update server address; no update check while empty</translation>
    </message>
    <message>
        <source>High pass filter</source>
        <translation>High pass filter</translation>
    </message>
    <message>
        <source>Low pass filter</source>
        <translation>Low pass filter</translation>
    </message>
    <message>
        <source>Band stop filter</source>
        <translation>Band stop filter</translation>
    </message>
    <message>
        <source>Secondary band stop filter</source>
        <translation>Secondary band stop filter</translation>
    </message>
    <message>
        <source>ColorTheme</source>
        <translation>Color theme</translation>
    </message>
    <message>
        <source>ECGTemplate</source>
        <translation>ECG template</translation>
    </message>
    <message>
        <source>ErasePatientNameAfterRecord</source>
        <translation>Erase subject field after record</translation>
    </message>
    <message>
        <source>ExportBehavior</source>
        <translation>On export</translation>
    </message>
    <message>
        <source>ExportFormatListName</source>
        <translation>Spreadsheet list name format</translation>
    </message>
    <message>
        <source>PulseRangeInterval</source>
        <translation>Average heart rate estimation interval</translation>
    </message>
    <message>
        <source>DimensionRR</source>
        <translation>Dimension</translation>
    </message>
    <message>
        <source>AllowNonECGDevices</source>
        <translation>Allow non ECG devices</translation>
    </message>
    <message>
        <source>RodentVLF</source>
        <translation>VLF</translation>
    </message>
    <message>
        <source>RodentLF</source>
        <translation>LF</translation>
    </message>
    <message>
        <source>RodentHF</source>
        <translation>HF</translation>
    </message>
    <message>
        <source>RodentUHF</source>
        <translation>UHF</translation>
    </message>
    <message>
        <source>RodentTP</source>
        <translation>SF</translation>
    </message>
    <message>
        <source>HumanVLF</source>
        <translation>VLF</translation>
    </message>
    <message>
        <source>HumanLF</source>
        <translation>LF</translation>
    </message>
    <message>
        <source>HumanHF</source>
        <translation>HF</translation>
    </message>
    <message>
        <source>HumanUHF</source>
        <translation>UHF</translation>
    </message>
    <message>
        <source>HumanTP</source>
        <translation>SF</translation>
    </message>
    <message>
        <source>HumanVLFDescription</source>
        <translation>Very low frequency range</translation>
    </message>
    <message>
        <source>HumanLFDescription</source>
        <translation>Low frequency range</translation>
    </message>
    <message>
        <source>HumanHFDescription</source>
        <translation>High frequency range</translation>
    </message>
    <message>
        <source>HumanUHFDescription</source>
        <translation>Ultra high frequency range</translation>
    </message>
    <message>
        <source>RodentVLFDescription</source>
        <translation>Very low frequency range</translation>
    </message>
    <message>
        <source>RodentLFDescription</source>
        <translation>Low frequency range</translation>
    </message>
    <message>
        <source>RodentHFDescription</source>
        <translation>High frequency range</translation>
    </message>
    <message>
        <source>RodentUHFDescription</source>
        <translation>Ultra high frequency range</translation>
    </message>
    <message>
        <source>HumanTPDescription</source>
        <translation>Observed spectrum frequency range (for TP)</translation>
    </message>
    <message>
        <source>RodentTPDescription</source>
        <translation>Max observed spectrum frequency (for TP)</translation>
    </message>
    <message>
        <source>uV/mm</source>
        <translation>µV/mm</translation>
    </message>
    <message>
        <source>mm/s</source>
        <translation>mm/s</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>PatientName</source>
        <translation>Subject</translation>
    </message>
    <message>
        <source>PatientComment</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>ChannelIndex</source>
        <translation>Channel index</translation>
    </message>
    <message>
        <source>RRDetector</source>
        <translation>RR detector</translation>
    </message>
</context>
<context>
    <name>DravisoneLanguage</name>
    <message>
        <source>en_US</source>
        <translation>English</translation>
    </message>
    <message>
        <source>ru_RU</source>
        <translation>Русский</translation>
    </message>
</context>
<context>
    <name>OnExportBehavior</name>
    <message>
        <source>OnExport_OpenFile</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>OnExport_OpenFolder</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>OnExport_DoNothing</source>
        <translation>Do nothing</translation>
    </message>
</context>
<context>
    <name>RRAlgorithm</name>
    <message>
        <source>ECG</source>
        <translation>ECG</translation>
    </message>
    <message>
        <source>PeakDetector</source>
        <translation>Peak detectior</translation>
    </message>
</context>
<context>
    <name>Experiment</name>
    <message>
        <source>The R peaks of %1 could not be found: the record could not be read: %2</source>
        <translation>The R peaks of %1 could not be found: the record could not be read: %2</translation>
    </message>
    <message>
        <source>the record &quot;%1&quot; no longer exists</source>
        <translation>the record &quot;%1&quot; no longer exists</translation>
    </message>
    <message>
        <source>The record could not be filtered and is shown unfiltered:</source>
        <translation>The record could not be filtered and is shown unfiltered:</translation>
    </message>
    <message>
        <source>high-pass filter %1 Hz</source>
        <translation>high-pass filter %1 Hz</translation>
    </message>
    <message>
        <source>low-pass filter %1 Hz</source>
        <translation>low-pass filter %1 Hz</translation>
    </message>
    <message>
        <source>band-stop filter %1 Hz</source>
        <translation>band-stop filter %1 Hz</translation>
    </message>
    <message>
        <source>A filter acts only below half the sampling rate (%1 Hz of %2 Hz); these are not applied:</source>
        <translation>A filter acts only below half the sampling rate (%1 Hz of %2 Hz); these are not applied:</translation>
    </message>
    <message>
        <source>Отрезок</source>
        <translation>Segment</translation>
    </message>
    <message>
        <source>О</source>
        <translation>S</translation>
    </message>
    <message>
        <source>RR_TS</source>
        <translation>T, ms</translation>
    </message>
    <message>
        <source>RR_raw</source>
        <translation>RR, ms</translation>
    </message>
    <message>
        <source>params</source>
        <translation>Param</translation>
    </message>
    <message>
        <source>Deviation</source>
        <translation>Deviation</translation>
    </message>
    <message>
        <source>values</source>
        <translation>values</translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation>Spectrum</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>Values</translation>
    </message>
    <message>
        <source>Intervallogramm</source>
        <translation>Intervalogram</translation>
    </message>
</context>
<context>
    <name>RecordAnalysisOpening</name>
    <message>
        <source>the file cannot be read</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>the file no longer exists</source>
        <translation>the file no longer exists</translation>
    </message>
</context>
</TS>
