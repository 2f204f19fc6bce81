<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DataFiltersWidget</name>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Apply filters</source>
        <translation>Apply filters</translation>
    </message>
    <message>
        <source>Поканальный монтаж</source>
        <translation>Per channel montage</translation>
    </message>
</context>
<context>
    <name>DeviceSearchWidget</name>
    <message>
        <source>Устройства не найдены</source>
        <translation>No devices found</translation>
    </message>
    <message>
        <source>Устройства c таким названием не найдены</source>
        <translation>No devices with name like this</translation>
    </message>
    <message>
        <source>Start searching</source>
        <translation>Start searching</translation>
    </message>
    <message>
        <source>Searching for devices...</source>
        <translation>Searching for devices...</translation>
    </message>
    <message>
        <source>Stop device</source>
        <translation>Stop device</translation>
    </message>
    <message>
        <source>Bluetooth is not found or is disabled</source>
        <translation>Bluetooth is not found or is disabled</translation>
    </message>
    <message>
        <source>Filter found devices by name</source>
        <translation>Filter found devices by name</translation>
    </message>
    <message>
        <source>Подключение к устройству</source>
        <translation>Connect to device</translation>
    </message>
</context>
<context>
    <name>DravisoneDeviceButton</name>
    <message>
        <source>Отметить устройство как &quot;любимое&quot;</source>
        <translation>Mark device as favorite</translation>
    </message>
    <message>
        <source>Любимые устройства автоматически запускаются при старте программы</source>
        <translation>Favorite device will start automatically</translation>
    </message>
    <message>
        <source>Подключение через</source>
        <translation>Connecting in</translation>
    </message>
    <message>
        <source>c</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Нажмите, чтобы прервать.</source>
        <translation>Click to disconnect.</translation>
    </message>
    <message>
        <source>Автомонтаж</source>
        <translation>Automontage</translation>
    </message>
    <message>
        <source>к.</source>
        <translation>ch</translation>
    </message>
</context>
<context>
    <name>DravisoneMainMenu</name>
    <message>
        <source>New
version</source>
        <translation>New
version</translation>
    </message>
</context>
<context>
    <name>DravisoneMainWindow</name>
    <message>
        <source>Device</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Device connection and data</source>
        <translation>Device connection and data</translation>
    </message>
    <message>
        <source>View recorded data for current profile</source>
        <translation>View recorded data for current profile</translation>
    </message>
    <message>
        <source>System, device and connection settings</source>
        <translation>System, device and connection settings</translation>
    </message>
    <message>
        <source>Program info and feedback</source>
        <translation>Program info and feedback</translation>
    </message>
    <message>
        <source>Новая версия</source>
        <translation>New version</translation>
    </message>
</context>
<context>
    <name>EEGRecordingWidget</name>
    <message>
        <source>Запись</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Приостановить запись</source>
        <translation>Pause recording</translation>
    </message>
    <message>
        <source>Продолжить запись</source>
        <translation>Continue recording</translation>
    </message>
    <message>
        <source>Нажмите для начала записи EDF и ZVD файла</source>
        <translation>Click to start recording EDF and ZVD file</translation>
    </message>
    <message>
        <source>Файлы сохраняются в папку</source>
        <translation>Files are saved to a folder</translation>
    </message>
    <message>
        <source>Нажмите, что остановить запись файла:</source>
        <translation>Click to stop recording the file:</translation>
    </message>
    <message>
        <source>no device is running</source>
        <translation>no device is running</translation>
    </message>
    <message>
        <source>The recording could not start in the folder %1: %2.</source>
        <translation>The recording could not start in the folder %1: %2.</translation>
    </message>
    <message>
        <source>The record file %1 could not be written: %2.</source>
        <translation>The record file %1 could not be written: %2.</translation>
    </message>
    <message>
        <source>The record file %1 could not be written: %2. The recording was stopped; what was recorded before is kept.</source>
        <translation>The record file %1 could not be written: %2. The recording was stopped; what was recorded before is kept.</translation>
    </message>
    <message>
        <source>The record file %1 could not be written: %2. The recording goes on without it.</source>
        <translation>The record file %1 could not be written: %2. The recording goes on without it.</translation>
    </message>
</context>
<context>
    <name>FolderSelectWidget</name>
    <message>
        <source>Папка для записи:</source>
        <translation>Record folder</translation>
    </message>
    <message>
        <source>Записи</source>
        <translation>Records</translation>
    </message>
</context>
<context>
    <name>Generic</name>
    <message>
        <source>Language change</source>
        <translation>Language change</translation>
    </message>
    <message>
        <source>To translate the app to the other language a restart is required. 
Restart now?</source>
        <translation>To translate the app to the other language a restart is required. 
Restart now?</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Not now</translation>
    </message>
    <message>
        <source>Filter...</source>
        <translation>Filter...</translation>
    </message>
    <message>
        <source>kHz</source>
        <translation>kHz</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Battery</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Sampling rate</source>
        <translation>Sampling rate</translation>
    </message>
    <message>
        <source>m</source>
        <translation>m</translation>
    </message>
    <message>
        <source>uV</source>
        <translation>µV</translation>
    </message>
    <message>
        <source>mV</source>
        <translation>mV</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Pause visual data</source>
        <translation>Pause visual data</translation>
    </message>
    <message>
        <source>Continue visual data</source>
        <translation>Continue visual data</translation>
    </message>
    <message>
        <source>Collecting data, please wait</source>
        <translation>Collecting data, please wait</translation>
    </message>
    <message>
        <source>Annotations</source>
        <translation>Annotations</translation>
    </message>
    <message>
        <source>Divisor</source>
        <translation>Divisor</translation>
    </message>
    <message>
        <source>GraphicDivisor</source>
        <translation>Graphic divisor</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>Defaults</source>
        <translation>Defaults</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Create montage</source>
        <translation>Create montage</translation>
    </message>
    <message>
        <source>Change montage name</source>
        <translation>Change montage name</translation>
    </message>
    <message>
        <source>Montage title</source>
        <translation>Montage title</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>Title cannot be empty</source>
        <translation>Title cannot be empty</translation>
    </message>
    <message>
        <source>Montage with this name already exists</source>
        <translation>Montage with this name already exists</translation>
    </message>
    <message>
        <source>Montage</source>
        <translation>Montage</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filters</translation>
    </message>
</context>
<context>
    <name>MontageListEditor</name>
    <message>
        <source>Save montage</source>
        <translation>Save montage</translation>
    </message>
    <message>
        <source>New empty montage</source>
        <translation>New empty montage</translation>
    </message>
    <message>
        <source>Clone current montage</source>
        <translation>Clone current montage</translation>
    </message>
    <message>
        <source>Remove current montage</source>
        <translation>Remove current montage</translation>
    </message>
    <message>
        <source>Montage removal</source>
        <translation>Montage removal</translation>
    </message>
    <message>
        <source>Remove montage</source>
        <translation>Remove montage</translation>
    </message>
    <message>
        <source>The montage could not be saved</source>
        <translation>The montage could not be saved</translation>
    </message>
    <message>
        <source>The montage could not be removed</source>
        <translation>The montage could not be removed</translation>
    </message>
</context>
<context>
    <name>PageAbout</name>
    <message>
        <source>ООО «Стелмаркин»</source>
        <translation>Stelmarquin LLC</translation>
    </message>
    <message>
        <source>Мирон Тальвег</source>
        <translation>Miron Talveg</translation>
    </message>
    <message>
        <source>Ксения Оборина</source>
        <translation>Kseniya Oborina</translation>
    </message>
    <message>
        <source>Лев Стрижов</source>
        <translation>Lev Strizhov</translation>
    </message>
    <message>
        <source>Дарья Веренеева</source>
        <translation>Darya Vereneeva</translation>
    </message>
</context>
<context>
    <name>PageDevice</name>
    <message>
        <source>DeviceSearch</source>
        <translation>Device search</translation>
    </message>
    <message>
        <source>Signals</source>
        <translation>Signals</translation>
    </message>
    <message>
        <source>The device %1 could not start: %2.</source>
        <translation>The device %1 could not start: %2.</translation>
    </message>
</context>
<context>
    <name>PlayerFileWarnings</name>
    <message>
        <source>The virtual EDF device cannot play the file</source>
        <translation>The virtual EDF device cannot play the file</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Reason: %1</translation>
    </message>
</context>
<context>
    <name>PageKavrolinthViewRecord</name>
    <message>
        <source>Filtering the record: %p%</source>
        <translation>Filtering the record: %p%</translation>
    </message>
    <message>
        <source>(opening the record…)</source>
        <translation>(opening the record…)</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>Пересчёт</source>
        <translation>Recalculation</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Рассматриваемые RR-интервалы с</source>
        <translation>Examined RR-intervals from</translation>
    </message>
    <message>
        <source>Пересчитать</source>
        <translation>Recalculate</translation>
    </message>
    <message>
        <source>Save changes</source>
        <translation>Save changes</translation>
    </message>
    <message>
        <source>Export to TDF</source>
        <translation>Export to TDF</translation>
    </message>
    <message>
        <source>RR intervals to Excel</source>
        <translation>Statistics to spreadsheet file</translation>
    </message>
    <message>
        <source>Signal to PDF</source>
        <translation>Signal to PDF</translation>
    </message>
    <message>
        <source>Отчёт в PDF</source>
        <translation>Report to PDF</translation>
    </message>
    <message>
        <source>Все пики, расставленные вручную, будут потеряны.</source>
        <translation>All picks placed manually will be lost.</translation>
    </message>
    <message>
        <source>The record's segments will be lost: %1.</source>
        <translation>The record's segments will be lost: %1.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;</source>
        <translation>&quot;%1&quot;</translation>
    </message>
    <message>
        <source>Продолжить?</source>
        <translation>Proceed?</translation>
    </message>
    <message>
        <source>Все пики, расставленные вручную, будут потеряны.&#xd;
Продолжить?</source>
        <translation>All picks placed manually will be lost.&#xd;
Proceed?</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>second(s)</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Open EDF or BDF file</source>
        <translation>Open EDF or BDF file</translation>
    </message>
    <message>
        <source>EDF/BDF file</source>
        <translation>EDF/BDF file</translation>
    </message>
    <message>
        <source>Text Data File</source>
        <translation>Text Data File</translation>
    </message>
    <message>
        <source>Внимание!</source>
        <translation>Attention!</translation>
    </message>
    <message>
        <source>Этот файл будет сконвертирован в EDF.&#xd;
Продолжить?</source>
        <translation>This file will be converted to EDF. Continue?</translation>
    </message>
    <message>
        <source>Этот файл будет сконвертирован в EDF.</source>
        <translation>This file will be converted to EDF.</translation>
    </message>
    <message>
        <source>Сохранение изменений</source>
        <translation>Saving changes</translation>
    </message>
    <message>
        <source>Нажмите 'Сохранить', чтобы внести изменения в открытый файл
(все данные этого файла будут безвозратно перезаписаны)

Нажмите 'Сохранить как' для выбора нового имени файла</source>
        <translation>Click 'Save' to make changes to the open file
(all data in this file will be irrevocably overwritten)

Click 'Save As' to select a new file name</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ошибка сохранения</source>
        <translation>Save error</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Conversion error for file:</source>
        <translation>Conversion error for file:</translation>
    </message>
    <message>
        <source>Copy this file to the records directory?</source>
        <translation>Copy this file to the records directory?</translation>
    </message>
    <message>
        <source>Otherwise it will be viewed just this time</source>
        <translation>Otherwise it will be viewed just this time</translation>
    </message>
    <message>
        <source>File does not exist</source>
        <translation>File does not exist</translation>
    </message>
    <message>
        <source>File could not be open</source>
        <translation>File could not be open</translation>
    </message>
    <message>
        <source>R-peak detection: %p%</source>
        <translation>R-peak detection: %p%</translation>
    </message>
    <message>
        <source>ch</source>
        <translation>ch</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>Sampling rate</source>
        <translation>Sampling rate</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filters</translation>
    </message>
    <message>
        <source>The file could not be copied to the records directory</source>
        <translation>The file could not be copied to the records directory</translation>
    </message>
    <message>
        <source>File already exists</source>
        <translation>File already exists</translation>
    </message>
    <message>
        <source>No record is open</source>
        <translation>No record is open</translation>
    </message>
    <message>
        <source>The analysis could not be written beside the new record</source>
        <translation>The analysis could not be written beside the new record</translation>
    </message>
    <message>
        <source>The file already exists and will be replaced:</source>
        <translation>The file already exists and will be replaced:</translation>
    </message>
    <message>
        <source>%1 holds no signal to analyse: it has no signal channels. Annotations in the file: %2.</source>
        <translation>%1 holds no signal to analyse: it has no signal channels. Annotations in the file: %2.</translation>
    </message>
    <message>
        <source>No R peaks were found in channel %1 of %2.</source>
        <translation>No R peaks were found in channel %1 of %2.</translation>
    </message>
    <message>
        <source>The record &quot;%1&quot; no longer exists.</source>
        <translation>The record &quot;%1&quot; no longer exists.</translation>
    </message>
    <message>
        <source>The record &quot;%1&quot; was replaced by another file.</source>
        <translation>The record &quot;%1&quot; was replaced by another file.</translation>
    </message>
    <message>
        <source>Only %1 R peaks were found in channel %2 of %3 in %4 s, fewer than one in ten seconds.</source>
        <translation>Only %1 R peaks were found in channel %2 of %3 in %4 s, fewer than one in ten seconds.</translation>
    </message>
    <message>
        <source>Under %1 choose the channel that holds the ECG in %2, or, for a weak signal, set a larger %3 and press %4.</source>
        <translation>Under %1 choose the channel that holds the ECG in %2, or, for a weak signal, set a larger %3 and press %4.</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Exported to %1</translation>
    </message>
    <message>
        <source>Exported to %1, which no program opened</source>
        <translation>Exported to %1, which no program opened</translation>
    </message>
    <message>
        <source>it is being recorded; it can be opened when the recording stops</source>
        <translation>it is being recorded; it can be opened when the recording stops</translation>
    </message>
    <message>
        <source>Copy to the records directory</source>
        <translation>Copy to the records directory</translation>
    </message>
    <message>
        <source>Copying &quot;%1&quot;</source>
        <translation>Copying &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Saving &quot;%1&quot;</source>
        <translation>Saving &quot;%1&quot;</translation>
    </message>
    <message>
        <source>No file can be made beside &quot;%1&quot;</source>
        <translation>No file can be made beside &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Cannot copy &quot;%1&quot; to &quot;%2&quot;: %3</source>
        <translation>Cannot copy &quot;%1&quot; to &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>Conversion to EDF</source>
        <translation>Conversion to EDF</translation>
    </message>
    <message>
        <source>Converting &quot;%1&quot;</source>
        <translation>Converting &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>RecordOpening</name>
    <message>
        <source>the file cannot be read</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>the file holds no complete data record</source>
        <translation>the file holds no complete data record</translation>
    </message>
</context>
<context>
    <name>RecordSegmentEdits</name>
    <message>
        <source>The segments of &quot;%1&quot; are not changed: it is being imported from a zip archive; wait until the import ends or cancel it.</source>
        <translation>The segments of &quot;%1&quot; are not changed: it is being imported from a zip archive; wait until the import ends or cancel it.</translation>
    </message>
    <message>
        <source>The segments of &quot;%1&quot; are not changed: it is being exported to a zip archive; wait until the export ends or cancel it.</source>
        <translation>The segments of &quot;%1&quot; are not changed: it is being exported to a zip archive; wait until the export ends or cancel it.</translation>
    </message>
    <message>
        <source>The segments of this record are not changed: its analysis file cannot be written</source>
        <translation>The segments of this record are not changed: its analysis file cannot be written</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>The segments of &quot;%1&quot; are not changed: it is being copied; wait until the copy ends or cancel it.</source>
        <translation>The segments of &quot;%1&quot; are not changed: it is being copied; wait until the copy ends or cancel it.</translation>
    </message>
</context>
<context>
    <name>RecordSaveFailures</name>
    <message>
        <source>The changes to this record are not saved: its analysis file cannot be written</source>
        <translation>The changes to this record are not saved: its analysis file cannot be written</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>What is shown now is lost when the record is closed.</source>
        <translation>What is shown now is lost when the record is closed.</translation>
    </message>
</context>
<context>
    <name>RecordLabelsWidget</name>
    <message>
        <source>Available during record only</source>
        <translation>Available during record only</translation>
    </message>
</context>
<context>
    <name>SignalViewerWidget</name>
    <message>
        <source>Horizontal scale</source>
        <translation>Horizontal scale</translation>
    </message>
    <message>
        <source>Vertical scale</source>
        <translation>Vertical scale</translation>
    </message>
    <message>
        <source>Annotations</source>
        <translation>Annotations</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
</context>
<context>
    <name>MontageTitleDialog</name>
    <message>
        <source>Title cannot hold \ / : * ? &quot; &lt; &gt; |, &quot;..&quot; or end with a dot</source>
        <translation>Title cannot hold \ / : * ? &quot; &lt; &gt; |, &quot;..&quot; or end with a dot</translation>
    </message>
</context>
<context>
    <name>ApplicationStartup</name>
    <message>
        <source>Waiting for %1 to close…</source>
        <translation>Waiting for %1 to close…</translation>
    </message>
</context>
<context>
    <name>UserNotices</name>
    <message>
        <source>The settings file %1 could not be read completely; the values it lost were reset to their defaults. The damaged file is kept as %2.</source>
        <translation>The settings file %1 could not be read completely; the values it lost were reset to their defaults. The damaged file is kept as %2.</translation>
    </message>
    <message>
        <source>The settings file %1 could not be read (%2); nothing it holds is shown or used.</source>
        <translation>The settings file %1 could not be read (%2); nothing it holds is shown or used.</translation>
    </message>
    <message>
        <source>Settings and records cannot be saved: the folder %1 cannot be written. Changes will be lost when the program closes.</source>
        <translation>Settings and records cannot be saved: the folder %1 cannot be written. Changes will be lost when the program closes.</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>a folder</translation>
    </message>
    <message>
        <source>a special file (%1)</source>
        <translation>a special file (%1)</translation>
    </message>
    <message>
        <source>The settings file %1 is %2, not a file: the settings start from their defaults and no change can be saved. Move it away and start the program again.</source>
        <translation>The settings file %1 is %2, not a file: the settings start from their defaults and no change can be saved. Move it away and start the program again.</translation>
    </message>
    <message>
        <source>Settings changes are not saved: the file %1 cannot be written (%2). They will be lost when the program closes.</source>
        <translation>Settings changes are not saved: the file %1 cannot be written (%2). They will be lost when the program closes.</translation>
    </message>
</context>
<context>
    <name>UncleanExitCheck</name>
    <message>
        <source>The program did not close normally last time. These records could not be repaired and may not open:</source>
        <translation>The program did not close normally last time. These records could not be repaired and may not open:</translation>
    </message>
    <message>
        <source>The file %1 cannot be written (%2). Should the program end unexpectedly during this run, its records are not checked and repaired at the next start.</source>
        <translation>The file %1 cannot be written (%2). Should the program end unexpectedly during this run, its records are not checked and repaired at the next start.</translation>
    </message>
    <message>
        <source>The file %1 cannot be written (%2). Should the program end unexpectedly while it records, the next start cannot name the records it was writing.</source>
        <translation>The file %1 cannot be written (%2). Should the program end unexpectedly while it records, the next start cannot name the records it was writing.</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>a folder</source>
        <translation>a folder</translation>
    </message>
    <message>
        <source>a FIFO</source>
        <translation>a FIFO</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>a device</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>a socket</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>not a regular file</translation>
    </message>
</context>
<context>
    <name>FileUtilities</name>
    <message>
        <source>could not write all %1 bytes</source>
        <translation>could not write all %1 bytes</translation>
    </message>
    <message>
        <source>the part written stays at the file&apos;s end: %1</source>
        <translation>the part written stays at the file&apos;s end: %1</translation>
    </message>
</context>
<context>
    <name>ReplacingFile</name>
    <message>
        <source>%1 is %2, not a regular file</source>
        <translation>%1 is %2, not a regular file</translation>
    </message>
</context>
<context>
    <name>SettingsTextScan</name>
    <message>
        <source>it declares a document type, which the program's settings files never hold</source>
        <translation>it declares a document type, which the program's settings files never hold</translation>
    </message>
</context>
<context>
    <name>AbstractMetaDescriptor</name>
    <message>
        <source>it holds markup that only a reading of the whole file understands (an unknown reference, a prefixed name, markup inside a subject or comment), and at %1 MB it is too long for one</source>
        <translation>it holds markup that only a reading of the whole file understands (an unknown reference, a prefixed name, markup inside a subject or comment), and at %1 MB it is too long for one</translation>
    </message>
</context>
<context>
    <name>VXSettings</name>
    <message>
        <source>the file could not be written</source>
        <translation>the file could not be written</translation>
    </message>
    <message>
        <source>it was not read completely and could not be set aside: %1</source>
        <translation>it was not read completely and could not be set aside: %1</translation>
    </message>
</context>
<context>
    <name>EDFReader</name>
    <message>
        <source>file has already been opened</source>
        <translation>file has already been opened</translation>
    </message>
    <message>
        <source>a read error occurred</source>
        <translation>a read error occurred</translation>
    </message>
    <message>
        <source>discontinuous records are not supported</source>
        <translation>discontinuous records are not supported</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>not a file</translation>
    </message>
    <message>
        <source>to many files opened</source>
        <translation>to many files opened</translation>
    </message>
    <message>
        <source>the file is not EDF(+) or BDF(+) compliant</source>
        <translation>the file is not EDF(+) or BDF(+) compliant</translation>
    </message>
    <message>
        <source>can not open file, no such file or directory</source>
        <translation>can not open file, no such file or directory</translation>
    </message>
    <message>
        <source>malloc error</source>
        <translation>malloc error</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>can not open file: </source>
        <translation>can not open file: </translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>Sampling rate</source>
        <translation>Sampling rate</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Subject</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Start time</translation>
    </message>
    <message>
        <source>it was cut short: it holds %1 of the %2 data records its header counts</source>
        <translation>it was cut short: it holds %1 of the %2 data records its header counts</translation>
    </message>
</context>
<context>
    <name>EdfFileLayer</name>
    <message>
        <source>a folder</source>
        <translation>a folder</translation>
    </message>
    <message>
        <source>a device or other special file</source>
        <translation>a device or other special file</translation>
    </message>
    <message>
        <source>a FIFO</source>
        <translation>a FIFO</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>a device</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>a socket</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>the file is shorter than its header: %1 bytes, where the header alone takes 256 or more</source>
        <translation>the file is shorter than its header: %1 bytes, where the header alone takes 256 or more</translation>
    </message>
    <message>
        <source>version: %1 after the byte 0xFF is not "BIOSEMI"</source>
        <translation>version: %1 after the byte 0xFF is not "BIOSEMI"</translation>
    </message>
    <message>
        <source>start date: %1 is not a date dd.mm.yy</source>
        <translation>start date: %1 is not a date dd.mm.yy</translation>
    </message>
    <message>
        <source>start time: %1 is not a time hh.mm.ss</source>
        <translation>start time: %1 is not a time hh.mm.ss</translation>
    </message>
    <message>
        <source>number of signals: %1 is not 1 to 640</source>
        <translation>number of signals: %1 is not 1 to 640</translation>
    </message>
    <message>
        <source>header size: %1 is not 256 x (signals + 1) = %2</source>
        <translation>header size: %1 is not 256 x (signals + 1) = %2</translation>
    </message>
    <message>
        <source>reserved field: %1 holds bytes outside printable ASCII</source>
        <translation>reserved field: %1 holds bytes outside printable ASCII</translation>
    </message>
    <message>
        <source>reserved field: %1 is neither EDF+C, EDF+D nor empty</source>
        <translation>reserved field: %1 is neither EDF+C, EDF+D nor empty</translation>
    </message>
    <message>
        <source>number of data records: %1 is neither 1 or more nor -1</source>
        <translation>number of data records: %1 is neither 1 or more nor -1</translation>
    </message>
    <message>
        <source>duration of a data record: %1 is not a number of seconds</source>
        <translation>duration of a data record: %1 is not a number of seconds</translation>
    </message>
    <message>
        <source>the file is shorter than its header: %1 of %2 bytes</source>
        <translation>the file is shorter than its header: %1 of %2 bytes</translation>
    </message>
    <message>
        <source>signal %1: label %2 holds bytes outside printable ASCII</source>
        <translation>signal %1: label %2 holds bytes outside printable ASCII</translation>
    </message>
    <message>
        <source>no signal is labelled "%1", which every %2 file has</source>
        <translation>no signal is labelled "%1", which every %2 file has</translation>
    </message>
    <message>
        <source>duration of a data record: %1 is no time, and the file has ordinary signals</source>
        <translation>duration of a data record: %1 is no time, and the file has ordinary signals</translation>
    </message>
    <message>
        <source>signal %1 (%2): </source>
        <translation>signal %1 (%2): </translation>
    </message>
    <message>
        <source>transducer %1 holds bytes outside printable ASCII</source>
        <translation>transducer %1 holds bytes outside printable ASCII</translation>
    </message>
    <message>
        <source>transducer %1 is not empty, as an annotation signal's must be</source>
        <translation>transducer %1 is not empty, as an annotation signal's must be</translation>
    </message>
    <message>
        <source>physical minimum %1 is not a number</source>
        <translation>physical minimum %1 is not a number</translation>
    </message>
    <message>
        <source>physical maximum %1 is not a number</source>
        <translation>physical maximum %1 is not a number</translation>
    </message>
    <message>
        <source>physical maximum equals physical minimum (%1)</source>
        <translation>physical maximum equals physical minimum (%1)</translation>
    </message>
    <message>
        <source>physical minimum %1 is beyond the range of sample values</source>
        <translation>physical minimum %1 is beyond the range of sample values</translation>
    </message>
    <message>
        <source>physical maximum %1 is beyond the range of sample values</source>
        <translation>physical maximum %1 is beyond the range of sample values</translation>
    </message>
    <message>
        <source>digital minimum %1 is not an integer of %2 to %3</source>
        <translation>digital minimum %1 is not an integer of %2 to %3</translation>
    </message>
    <message>
        <source>digital maximum %1 is not an integer of %2 to %3</source>
        <translation>digital maximum %1 is not an integer of %2 to %3</translation>
    </message>
    <message>
        <source>digital range %1 to %2 is not the full range an annotation signal must have</source>
        <translation>digital range %1 to %2 is not the full range an annotation signal must have</translation>
    </message>
    <message>
        <source>digital maximum %1 is not above digital minimum %2</source>
        <translation>digital maximum %1 is not above digital minimum %2</translation>
    </message>
    <message>
        <source>prefiltering %1 holds bytes outside printable ASCII</source>
        <translation>prefiltering %1 holds bytes outside printable ASCII</translation>
    </message>
    <message>
        <source>prefiltering %1 is not empty, as an annotation signal's must be</source>
        <translation>prefiltering %1 is not empty, as an annotation signal's must be</translation>
    </message>
    <message>
        <source>samples per data record %1 is not 1 or more</source>
        <translation>samples per data record %1 is not 1 or more</translation>
    </message>
    <message>
        <source>reserved field %1 is not empty</source>
        <translation>reserved field %1 is not empty</translation>
    </message>
    <message>
        <source>a data record grows beyond the %1 bytes allowed</source>
        <translation>a data record grows beyond the %1 bytes allowed</translation>
    </message>
    <message>
        <source>physical minimum %1 and maximum %2 give no usable scale for the digital range</source>
        <translation>physical minimum %1 and maximum %2 give no usable scale for the digital range</translation>
    </message>
    <message>
        <source>patient field: %1 is not code, sex, birth date and name separated by spaces</source>
        <translation>patient field: %1 is not code, sex, birth date and name separated by spaces</translation>
    </message>
    <message>
        <source>recording field: %1 is not "Startdate", the start date, admin code, technician and equipment separated by spaces</source>
        <translation>recording field: %1 is not "Startdate", the start date, admin code, technician and equipment separated by spaces</translation>
    </message>
    <message>
        <source>the size of the file cannot be read</source>
        <translation>the size of the file cannot be read</translation>
    </message>
    <message>
        <source>data record %1, annotation signal %2: %3</source>
        <translation>data record %1, annotation signal %2: %3</translation>
    </message>
    <message>
        <source>not a list of time-stamped annotations</source>
        <translation>not a list of time-stamped annotations</translation>
    </message>
    <message>
        <source>its last byte is not 0</source>
        <translation>its last byte is not 0</translation>
    </message>
    <message>
        <source>the first record starts 1 s or more after the file</source>
        <translation>the first record starts 1 s or more after the file</translation>
    </message>
    <message>
        <source>the record does not start one record duration after the one before it</source>
        <translation>the record does not start one record duration after the one before it</translation>
    </message>
    <message>
        <source>the data records cannot be read</source>
        <translation>the data records cannot be read</translation>
    </message>
    <message>
        <source>the file cannot be opened for writing: %1</source>
        <translation>the file cannot be opened for writing: %1</translation>
    </message>
    <message>
        <source>the file holds no complete data record</source>
        <translation>the file holds no complete data record</translation>
    </message>
    <message>
        <source>the file holds more data records than its header can count</source>
        <translation>the file holds more data records than its header can count</translation>
    </message>
    <message>
        <source>the file cannot be written: %1</source>
        <translation>the file cannot be written: %1</translation>
    </message>
</context>
<context>
    <name>EDFWriter</name>
    <message>
        <source>error %1</source>
        <translation>error %1</translation>
    </message>
</context>
<context>
    <name>EdfRecordRepair</name>
    <message>
        <source>the file is open</source>
        <translation>the file is open</translation>
    </message>
    <message>
        <source>the file cannot be opened for writing</source>
        <translation>the file cannot be opened for writing</translation>
    </message>
    <message>
        <source>error %1</source>
        <translation>error %1</translation>
    </message>
</context>
<context>
    <name>EDFDataProvider</name>
    <message>
        <source>cannot write the filtered copy "%1"%2; the record is shown unfiltered</source>
        <translation>cannot write the filtered copy "%1"%2; the record is shown unfiltered</translation>
    </message>
    <message>
        <source>the filtered copy of "%1" is still being written</source>
        <translation>the filtered copy of "%1" is still being written</translation>
    </message>
    <message>
        <source>no filtered copy of "%1" to save</source>
        <translation>no filtered copy of "%1" to save</translation>
    </message>
    <message>
        <source>cannot save the filtered copy of "%1": "%2" already exists</source>
        <translation>cannot save the filtered copy of "%1": "%2" already exists</translation>
    </message>
    <message>
        <source>cannot save the filtered copy of "%1" (%2); the record is left as it was</source>
        <translation>cannot save the filtered copy of "%1" (%2); the record is left as it was</translation>
    </message>
    <message>
        <source>the filters of &quot;%1&quot; were changed while it was saved</source>
        <translation>the filters of &quot;%1&quot; were changed while it was saved</translation>
    </message>
    <message>
        <source>&quot;%1&quot; lies on another file system than the filtered copy of &quot;%2&quot;</source>
        <translation>&quot;%1&quot; lies on another file system than the filtered copy of &quot;%2&quot;</translation>
    </message>
</context>
<context>
    <name>FilteredCopy</name>
    <message>
        <source>cannot read "%1": %2</source>
        <translation>cannot read "%1": %2</translation>
    </message>
    <message>
        <source>cannot write "%1"</source>
        <translation>cannot write "%1"</translation>
    </message>
    <message>
        <source>cannot write "%1": %2</source>
        <translation>cannot write "%1": %2</translation>
    </message>
    <message>
        <source>cannot filter "%1": it is not open</source>
        <translation>cannot filter "%1": it is not open</translation>
    </message>
    <message>
        <source>filter values of "%1" are not numbers</source>
        <translation>filter values of "%1" are not numbers</translation>
    </message>
    <message>
        <source>cannot filter "%1": sampling rate %2 Hz</source>
        <translation>cannot filter "%1": sampling rate %2 Hz</translation>
    </message>
    <message>
        <source>cannot filter "%1": its signals have different sampling rates</source>
        <translation>cannot filter "%1": its signals have different sampling rates</translation>
    </message>
</context>
<context>
    <name>RecordFileSamples</name>
    <message>
        <source>the record is not open</source>
        <translation>the record is not open</translation>
    </message>
    <message>
        <source>the file ends before its last data record</source>
        <translation>the file ends before its last data record</translation>
    </message>
</context>
<context>
    <name>TDFConverter</name>
    <message>
        <source>cannot write &quot;%1&quot;</source>
        <translation>cannot write &quot;%1&quot;</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already exists</source>
        <translation>&quot;%1&quot; already exists</translation>
    </message>
    <message>
        <source>not a record with signals</source>
        <translation>not a record with signals</translation>
    </message>
    <message>
        <source>sampling rate below 1 Hz</source>
        <translation>sampling rate below 1 Hz</translation>
    </message>
    <message>
        <source>less than one second of samples</source>
        <translation>less than one second of samples</translation>
    </message>
    <message>
        <source>too many samples per second for a record</source>
        <translation>too many samples per second for a record</translation>
    </message>
    <message>
        <source>cannot write beside &quot;%1&quot;</source>
        <translation>cannot write beside &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>TextDataReader</name>
    <message>
        <source>cannot read &quot;%1&quot;: %2</source>
        <translation>cannot read &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>it has no header and channel lines</source>
        <translation>it has no header and channel lines</translation>
    </message>
    <message>
        <source>its header gives no sampling frequency</source>
        <translation>its header gives no sampling frequency</translation>
    </message>
    <message>
        <source>its header gives a negative number of rows</source>
        <translation>its header gives a negative number of rows</translation>
    </message>
    <message>
        <source>it names no channels</source>
        <translation>it names no channels</translation>
    </message>
    <message>
        <source>a line is longer than %1 MB</source>
        <translation>a line is longer than %1 MB</translation>
    </message>
</context>
</TS>
