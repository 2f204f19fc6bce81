<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CopyAction</name>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Copying &quot;%1&quot;</source>
        <translation>Copying &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>CreateFolderAction</name>
    <message>
        <source>Создать папку</source>
        <translation>Create folder</translation>
    </message>
    <message>
        <source>Новая папка</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>Cannot create the folder &quot;%1&quot;.</source>
        <translation>Cannot create the folder &quot;%1&quot;.</translation>
    </message>
</context>
<context>
    <name>CutAction</name>
    <message>
        <source>Вырезать</source>
        <translation>Cut</translation>
    </message>
</context>
<context>
    <name>ECGGraphic</name>
    <message>
        <source>Добавить пик</source>
        <translation>Add peak</translation>
    </message>
    <message>
        <source>Удалить пик</source>
        <translation>Remove peak</translation>
    </message>
</context>
<context>
    <name>ECGGraphicSettingsButton</name>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>ExportToZipAction</name>
    <message>
        <source>Экспорт выбранных в .zip</source>
        <translation>Export selected files to .zip</translation>
    </message>
    <message>
        <source>Нет выбранных файлов!</source>
        <translation>No files selected!</translation>
    </message>
    <message>
        <source>Отметьте файлы для экспорта!</source>
        <translation>Select the files for export!</translation>
    </message>
    <message>
        <source>Экспорт в .ZIP</source>
        <translation>Export to .zip</translation>
    </message>
    <message>
        <source>Архив</source>
        <translation>Archive</translation>
    </message>
    <message>
        <source>The archive &quot;%1&quot; was written without these files:</source>
        <translation>The archive &quot;%1&quot; was written without these files:</translation>
    </message>
    <message>
        <source>Exporting to &quot;%1&quot;</source>
        <translation>Exporting to &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>FilenameDialog</name>
    <message>
        <source>Ок</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Название папки не может быть пустым</source>
        <translation>Folder name cannot be empty</translation>
    </message>
    <message>
        <source>Задайте непустое имя папки</source>
        <translation>Please specify a non empty folder name</translation>
    </message>
    <message>
        <source>Недопустимое имя</source>
        <translation>Invalid name</translation>
    </message>
    <message>
        <source>Имя не может состоять из одних пробелов, быть &quot;.&quot; или &quot;..&quot; или содержать &quot;/&quot; и &quot;\&quot;</source>
        <translation>A name cannot be blanks only, &quot;.&quot; or &quot;..&quot;, or contain &quot;/&quot; or &quot;\&quot;</translation>
    </message>
    <message>
        <source>Папка с таким именем уже существует</source>
        <translation>A folder with this name already exists</translation>
    </message>
    <message>
        <source>Задайте уникальное имя для папки</source>
        <translation>Please specify a unique folder name</translation>
    </message>
</context>
<context>
    <name>Generic</name>
    <message>
        <source>File error</source>
        <translation>File error</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Filename</translation>
    </message>
    <message>
        <source>Cannot open</source>
        <translation>Cannot open</translation>
    </message>
    <message>
        <source>HannWindowSize</source>
        <translation>Hann window size</translation>
    </message>
    <message>
        <source>CalcType</source>
        <translation>Calculation type</translation>
    </message>
</context>
<context>
    <name>GraphicMenu</name>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Номер отсчёта</source>
        <translation>Count number</translation>
    </message>
    <message>
        <source>Величина сигнала</source>
        <translation>Signal magnitude</translation>
    </message>
    <message>
        <source>Величины сигналов</source>
        <translation>Signal magnitudes</translation>
    </message>
    <message>
        <source>uV</source>
        <translation>µV</translation>
    </message>
    <message>
        <source>Подвинуть этот R-пик</source>
        <translation>Move that R-peak</translation>
    </message>
    <message>
        <source>Тактильно (нажмите на график правой кнопкой ещё раз)</source>
        <translation>Tactile (right-click on the graph again)</translation>
    </message>
    <message>
        <source>Вправо на 1 мс</source>
        <translation>Right 1ms</translation>
    </message>
    <message>
        <source>Вправо на 5 мс</source>
        <translation>Right 5ms</translation>
    </message>
    <message>
        <source>Вправо на 10 мс</source>
        <translation>Right 10ms</translation>
    </message>
    <message>
        <source>Влево на 1 мс</source>
        <translation>Left for 1 ms</translation>
    </message>
    <message>
        <source>Влево на 5 мс</source>
        <translation>Left for 5ms</translation>
    </message>
    <message>
        <source>Влево на 10 мс</source>
        <translation>Left for 10ms</translation>
    </message>
    <message>
        <source>Удалить этот R-пик</source>
        <translation>Remove this R-peak</translation>
    </message>
    <message>
        <source>Добавить новый R-пик</source>
        <translation>Add new R-peak</translation>
    </message>
    <message>
        <source>или левой кнопкой мыши + ALT на клавиатуре</source>
        <translation>or left click + ALT on your keyboard</translation>
    </message>
</context>
<context>
    <name>ImportFromZipAction</name>
    <message>
        <source>Импорт из .zip</source>
        <translation>Import from .zip</translation>
    </message>
    <message>
        <source>Импорт из .ZIP</source>
        <translation>Import from .zip</translation>
    </message>
    <message>
        <source>Архив</source>
        <translation>Archive</translation>
    </message>
    <message>
        <source>Cannot open</source>
        <translation>Cannot open</translation>
    </message>
    <message>
        <source>There are no files to import in this archive</source>
        <translation>There are no files to import in this archive</translation>
    </message>
    <message>
        <source>Do you confirm import of files to the directory</source>
        <translation>Do you confirm import of files to the directory</translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>Override</source>
        <translation>Override</translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>Reading %1</translation>
    </message>
    <message>
        <source>Importing from &quot;%1&quot;</source>
        <translation>Importing from &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>PasteAction</name>
    <message>
        <source>Вставить</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>&quot;%1&quot; no longer exists.</source>
        <translation>&quot;%1&quot; no longer exists.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Записи</source>
        <translation>Records</translation>
    </message>
</context>
<context>
    <name>RecordGroup</name>
    <message>
        <source>The record &quot;%1&quot; no longer exists.</source>
        <translation>The record &quot;%1&quot; no longer exists.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already exists.</source>
        <translation>&quot;%1&quot; already exists.</translation>
    </message>
    <message>
        <source>Cannot move &quot;%1&quot; to &quot;%2&quot;: %3</source>
        <translation>Cannot move &quot;%1&quot; to &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>Cannot copy &quot;%1&quot; to &quot;%2&quot;: %3</source>
        <translation>Cannot copy &quot;%1&quot; to &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>Cannot move the folder &quot;%1&quot; into itself.</source>
        <translation>Cannot move the folder &quot;%1&quot; into itself.</translation>
    </message>
    <message>
        <source>Cannot move the folder &quot;%1&quot; to &quot;%2&quot;.</source>
        <translation>Cannot move the folder &quot;%1&quot; to &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is being recorded; stop the recording first.</source>
        <translation>&quot;%1&quot; is being recorded; stop the recording first.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is being exported to a zip archive; wait until the export ends or cancel it.</source>
        <translation>&quot;%1&quot; is being exported to a zip archive; wait until the export ends or cancel it.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is being imported from a zip archive; wait until the import ends or cancel it.</source>
        <translation>&quot;%1&quot; is being imported from a zip archive; wait until the import ends or cancel it.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is being copied; wait until the copy ends or cancel it.</source>
        <translation>&quot;%1&quot; is being copied; wait until the copy ends or cancel it.</translation>
    </message>
    <message>
        <source>it lies on another file system</source>
        <translation>it lies on another file system</translation>
    </message>
    <message>
        <source>no file can be made in its folder</source>
        <translation>no file can be made in its folder</translation>
    </message>
    <message>
        <source>The record was moved, but these of its files stayed behind as well:</source>
        <translation>The record was moved, but these of its files stayed behind as well:</translation>
    </message>
</context>
<context>
    <name>RecordExportNames</name>
    <message>
        <source>Этот файл относится к записи и не будет перезаписан</source>
        <translation>This file belongs to the record and will not be overwritten</translation>
    </message>
    <message>
        <source>Cannot save file</source>
        <translation>Cannot save file</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Reason: %1</translation>
    </message>
</context>
<context>
    <name>RecordReportPdf</name>
    <message>
        <source>Export PDF</source>
        <translation>Export PDF</translation>
    </message>
    <message>
        <source>Cannot save file</source>
        <translation>Cannot save file</translation>
    </message>
    <message>
        <source>Cannot make a report of the record</source>
        <translation>Cannot make a report of the record</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Reason: %1</translation>
    </message>
</context>
<context>
    <name>RecordsMenu</name>
    <message>
        <source>Добавить отрезок</source>
        <translation>Add segment</translation>
    </message>
    <message>
        <source>Показать в проводнике</source>
        <translation>Show in explorer</translation>
    </message>
    <message>
        <source>Добавить запись</source>
        <translation>Add record</translation>
    </message>
    <message>
        <source>Удалить отрезок</source>
        <translation>Remove segment</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>RecordsRRExport</name>
    <message>
        <source>Spreadsheet</source>
        <translation>Spreadsheet</translation>
    </message>
    <message>
        <source>CSV</source>
        <translation>CSV</translation>
    </message>
    <message>
        <source>Save RR-intervals</source>
        <translation>Save RR-intervals</translation>
    </message>
    <message>
        <source>Export error</source>
        <translation>Export error</translation>
    </message>
    <message>
        <source>No valid experiment</source>
        <translation>No valid experiment</translation>
    </message>
    <message>
        <source>Overall</source>
        <translation>Overall</translation>
    </message>
    <message>
        <source>File does not exist</source>
        <translation>File does not exist</translation>
    </message>
    <message>
        <source>Something wrong with</source>
        <translation>Something wrong with</translation>
    </message>
    <message>
        <source>Definitions</source>
        <translation>Definitions</translation>
    </message>
    <message>
        <source>Cannot save file</source>
        <translation>Cannot save file</translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>Reading %1</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>Reading %1: peaks %2 %</source>
        <translation>Reading %1: peaks %2 %</translation>
    </message>
    <message>
        <source>Saving</source>
        <translation>Saving</translation>
    </message>
    <message>
        <source>Segment %1 of %2</source>
        <translation>Segment %1 of %2</translation>
    </message>
    <message>
        <source>the folder does not take files</source>
        <translation>the folder does not take files</translation>
    </message>
    <message>
        <source>Exporting to &quot;%1&quot;</source>
        <translation>Exporting to &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>RecordsTableWidget</name>
    <message>
        <source>Records</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>Refresh records list</source>
        <translation>Refresh records list</translation>
    </message>
    <message>
        <source>Open record file</source>
        <translation>Open record file</translation>
    </message>
    <message>
        <source>Отрезок</source>
        <translation>Segment</translation>
    </message>
    <message>
        <source>Move this folder to trash?</source>
        <translation>Move this folder to trash?</translation>
    </message>
    <message>
        <source>Move these folders to trash?</source>
        <translation>Move these folders to trash?</translation>
    </message>
    <message>
        <source>Move this record to trash?</source>
        <translation>Move this record to trash?</translation>
    </message>
    <message>
        <source>Move these records to trash?</source>
        <translation>Move these records to trash?</translation>
    </message>
    <message>
        <source>Move these files and folders to trash?</source>
        <translation>Move these files and folders to trash?</translation>
    </message>
    <message>
        <source>Remove records</source>
        <translation>Remove records</translation>
    </message>
    <message>
        <source>These records are not listed: their file names are not valid UTF-8, so the program cannot open them. Rename them to see them here.</source>
        <translation>These records are not listed: their file names are not valid UTF-8, so the program cannot open them. Rename them to see them here.</translation>
    </message>
    <message>
        <source>These folders are not listed, nor any record in them: their names are not valid UTF-8. Rename them to see their records here.</source>
        <translation>These folders are not listed, nor any record in them: their names are not valid UTF-8. Rename them to see their records here.</translation>
    </message>
    <message>
        <source>Moving &quot;%1&quot;</source>
        <translation>Moving &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Moving %1 records</source>
        <translation>Moving %1 records</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Move</translation>
    </message>
</context>
<context>
    <name>RenameAction</name>
    <message>
        <source>Переименовать</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Cannot rename the folder &quot;%1&quot; to &quot;%2&quot;.</source>
        <translation>Cannot rename the folder &quot;%1&quot; to &quot;%2&quot;.</translation>
    </message>
</context>
<context>
    <name>Trash</name>
    <message>
        <source>Cannot move &quot;%1&quot; to the trash: %2</source>
        <translation>Cannot move &quot;%1&quot; to the trash: %2</translation>
    </message>
    <message>
        <source>the trash folder &quot;%1&quot; cannot be created</source>
        <translation>the trash folder &quot;%1&quot; cannot be created</translation>
    </message>
    <message>
        <source>the system has no trash for it</source>
        <translation>the system has no trash for it</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was moved to &quot;%2&quot;, which is not a trash folder, and cannot be put back</source>
        <translation>&quot;%1&quot; was moved to &quot;%2&quot;, which is not a trash folder, and cannot be put back</translation>
    </message>
    <message>
        <source>Cannot move &quot;%1&quot; to the trash: the system put it in &quot;%2&quot;, which is not a trash folder</source>
        <translation>Cannot move &quot;%1&quot; to the trash: the system put it in &quot;%2&quot;, which is not a trash folder</translation>
    </message>
</context>
<context>
    <name>ZipExport</name>
    <message>
        <source>&quot;%1&quot; was written, but it may not be on the disk yet: %2</source>
        <translation>&quot;%1&quot; was written, but it may not be on the disk yet: %2</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: %2</source>
        <translation>Cannot write &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot; (%2)</source>
        <translation>Cannot write &quot;%1&quot; (%2)</translation>
    </message>
    <message>
        <source>compression failed</source>
        <translation>compression failed</translation>
    </message>
    <message>
        <source>Cannot read &quot;%1&quot;: %2</source>
        <translation>Cannot read &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Nothing was written to &quot;%1&quot;: none of the files is a regular file.</source>
        <translation>Nothing was written to &quot;%1&quot;: none of the files is a regular file.</translation>
    </message>
    <message>
        <source>a link to a file that does not exist</source>
        <translation>a link to a file that does not exist</translation>
    </message>
</context>
<context>
    <name>ZipImport</name>
    <message>
        <source>The imported files in &quot;%1&quot; may not be on the disk yet: %2</source>
        <translation>The imported files in &quot;%1&quot; may not be on the disk yet: %2</translation>
    </message>
    <message>
        <source>cannot replace &quot;%1&quot;: %2</source>
        <translation>cannot replace &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>its place was changed since the listing</source>
        <translation>its place was changed since the listing</translation>
    </message>
    <message>
        <source>cannot write &quot;%1&quot;: %2</source>
        <translation>cannot write &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>not imported, since another file of its record was refused</source>
        <translation>not imported, since another file of its record was refused</translation>
    </message>
    <message>
        <source>Not imported:</source>
        <translation>Not imported:</translation>
    </message>
    <message>
        <source>not a readable zip archive (%1)</source>
        <translation>not a readable zip archive (%1)</translation>
    </message>
    <message>
        <source>symbolic link</source>
        <translation>symbolic link</translation>
    </message>
    <message>
        <source>appears twice in the archive</source>
        <translation>appears twice in the archive</translation>
    </message>
    <message>
        <source>Override</source>
        <translation>Override</translation>
    </message>
    <message>
        <source>The archive is not open.</source>
        <translation>The archive is not open.</translation>
    </message>
    <message>
        <source>Cannot create the folder &quot;%1&quot;: %2</source>
        <translation>Cannot create the folder &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>The files need %1 bytes, but only %2 bytes are free in &quot;%3&quot;. Nothing was imported.</source>
        <translation>The files need %1 bytes, but only %2 bytes are free in &quot;%3&quot;. Nothing was imported.</translation>
    </message>
    <message>
        <source>exists and was not listed for replacement</source>
        <translation>exists and was not listed for replacement</translation>
    </message>
    <message>
        <source>cannot create the folder &quot;%1&quot;</source>
        <translation>cannot create the folder &quot;%1&quot;</translation>
    </message>
    <message>
        <source>cannot be read (%1)</source>
        <translation>cannot be read (%1)</translation>
    </message>
    <message>
        <source>Cannot write in &quot;%1&quot;: %2</source>
        <translation>Cannot write in &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: %2</source>
        <translation>Cannot write &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>inflates beyond the %1 bytes its header declares</source>
        <translation>inflates beyond the %1 bytes its header declares</translation>
    </message>
    <message>
        <source>damaged in the archive</source>
        <translation>damaged in the archive</translation>
    </message>
    <message>
        <source>Nothing was imported.</source>
        <translation>Nothing was imported.</translation>
    </message>
    <message>
        <source>its folder was changed since the listing</source>
        <translation>its folder was changed since the listing</translation>
    </message>
    <message>
        <source>a program, not a record file</source>
        <translation>a program, not a record file</translation>
    </message>
    <message>
        <source>not a record file</source>
        <translation>not a record file</translation>
    </message>
    <message>
        <source>its record is being recorded (&quot;%1&quot;)</source>
        <translation>its record is being recorded (&quot;%1&quot;)</translation>
    </message>
    <message>
        <source>not a readable zip archive</source>
        <translation>not a readable zip archive</translation>
    </message>
    <message>
        <source>its list of files is damaged after %1 of its %2 entries</source>
        <translation>its list of files is damaged after %1 of its %2 entries</translation>
    </message>
    <message>
        <source>the listing was stopped</source>
        <translation>the listing was stopped</translation>
    </message>
    <message>
        <source>its record is being exported (&quot;%1&quot;)</source>
        <translation>its record is being exported (&quot;%1&quot;)</translation>
    </message>
    <message>
        <source>its record is being imported (&quot;%1&quot;)</source>
        <translation>its record is being imported (&quot;%1&quot;)</translation>
    </message>
    <message>
        <source>its record is being copied (&quot;%1&quot;)</source>
        <translation>its record is being copied (&quot;%1&quot;)</translation>
    </message>
</context>
<context>
    <name>ZipPathGuard</name>
    <message>
        <source>not a file name</source>
        <translation>not a file name</translation>
    </message>
    <message>
        <source>absolute path</source>
        <translation>absolute path</translation>
    </message>
    <message>
        <source>drive letter</source>
        <translation>drive letter</translation>
    </message>
    <message>
        <source>leads out of the target folder</source>
        <translation>leads out of the target folder</translation>
    </message>
    <message>
        <source>would write through a symbolic link</source>
        <translation>would write through a symbolic link</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder</source>
        <translation>&quot;%1&quot; is not a folder</translation>
    </message>
    <message>
        <source>cannot create the folder &quot;%1&quot;</source>
        <translation>cannot create the folder &quot;%1&quot;</translation>
    </message>
    <message>
        <source>cannot create the folder &quot;%1&quot;: %2</source>
        <translation>cannot create the folder &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>cannot open the folder &quot;%1&quot;: %2</source>
        <translation>cannot open the folder &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>DeviationChart</name>
    <message>
        <source>Deviation</source>
        <translation>Deviation</translation>
    </message>
</context>
<context>
    <name>OverallTable</name>
    <message>
        <source>Mean (average)</source>
        <translation>Mean (average)</translation>
    </message>
    <message>
        <source>Dispersion</source>
        <translation>Dispersion</translation>
    </message>
    <message>
        <source>Standard deviation</source>
        <translation>Standard deviation</translation>
    </message>
</context>
<context>
    <name>PoincarePlot</name>
    <message>
        <source>Poincare</source>
        <translation>Scattergram</translation>
    </message>
    <message>
        <source>Auto scale min and max</source>
        <translation>Auto scale min and max</translation>
    </message>
</context>
<context>
    <name>PulseRangeStatsViewer</name>
    <message>
        <source>Blood pressure</source>
        <translation>Blood pressure</translation>
    </message>
    <message>
        <source>Pulse range</source>
        <translation>Pulse variation</translation>
    </message>
    <message>
        <source>Recalc</source>
        <translation>Recalc</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>Cannot write %1</translation>
    </message>
</context>
<context>
    <name>RRSpectrumWidget</name>
    <message>
        <source>Spectrum</source>
        <translation>Spectrum</translation>
    </message>
    <message>
        <source>Use Smoothing</source>
        <translation>Use Smoothing</translation>
    </message>
    <message>
        <source>Недостаточно данных</source>
        <translation>Not enough data</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>ms²/Hz</source>
        <translation>ms²/Hz</translation>
    </message>
</context>
<context>
    <name>RRStatTable</name>
    <message>
        <source>Показатели</source>
        <translation>Stats</translation>
    </message>
</context>
<context>
    <name>RhythmogrammWidget</name>
    <message>
        <source>Intervallogramm</source>
        <translation>Intervallogram</translation>
    </message>
    <message>
        <source>No data to display</source>
        <translation>No data to display</translation>
    </message>
    <message>
        <source>#</source>
        <translation>#</translation>
    </message>
    <message>
        <source>Filtered and smoothened</source>
        <translation>Filtered and smoothened</translation>
    </message>
    <message>
        <source>Filtered</source>
        <translation>Filtered</translation>
    </message>
    <message>
        <source>Original (default)</source>
        <translation>Original (default)</translation>
    </message>
    <message>
        <source>Show height from 0</source>
        <translation>Show height from 0</translation>
    </message>
</context>
<context>
    <name>SpectrumAnalysisWidget</name>
    <message>
        <source>SpectrumTable</source>
        <translation>Spectrum table</translation>
    </message>
    <message>
        <source>Расшифровка и математика</source>
        <translation>Explanation and math</translation>
    </message>
    <message>
        <source>from</source>
        <translation>from</translation>
    </message>
    <message>
        <source>to</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>Amplitude</translation>
    </message>
    <message>
        <source>Гц</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>c</source>
        <translation>s</translation>
    </message>
    <message>
        <source>частота дискретизации</source>
        <translation>sampling rate</translation>
    </message>
    <message>
        <source>выбранное время</source>
        <translation>selected time</translation>
    </message>
    <message>
        <source>отсчётов данных</source>
        <translation>data samples</translation>
    </message>
    <message>
        <source>отсчётов данных для Фурье преобразований (степень двойки)</source>
        <translation>data samples for the Fourier transform (a power of two)</translation>
    </message>
    <message>
        <source>размер спектра (количество столбцов)</source>
        <translation>spectrum size (number of bars)</translation>
    </message>
    <message>
        <source>дискрет спектра (величина x одного столбца)</source>
        <translation>spectrum step (x width of one bar)</translation>
    </message>
</context>
<context>
    <name>SpectrumCalcVar</name>
    <message>
        <source>PowerIndex</source>
        <translation>Power index</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>PowerSum</source>
        <translation>Power density</translation>
    </message>
    <message>
        <source>Sum</source>
        <translation>Sum</translation>
    </message>
    <message>
        <source>Percentage</source>
        <translation>Percentage</translation>
    </message>
    <message>
        <source>Integral</source>
        <translation>Integral</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Dominant</source>
        <translation>Dominant frequency</translation>
    </message>
    <message>
        <source>DominantCoarse</source>
        <translation>Dominant frequency (0.05 Hz steps)</translation>
    </message>
    <message>
        <source>WeightedAverage</source>
        <translation>Weighted average frequency</translation>
    </message>
</context>
<context>
    <name>SpectrumAnalisysSettings</name>
    <message>
        <source>Introduction</source>
        <translation>For every channel the table shows the content of the EEG rhythms in the chosen part of the record, computed from its amplitude spectrum.</translation>
    </message>
</context>
<context>
    <name>ExportNotice</name>
    <message>
        <source>Exported to %1</source>
        <translation>Exported to %1</translation>
    </message>
    <message>
        <source>No program of the desktop opened %1</source>
        <translation>No program of the desktop opened %1</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>it has no signal channels, only annotations</source>
        <translation>it has no signal channels, only annotations</translation>
    </message>
</context>
<context>
    <name>FileTransferJob</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1 of %2 MB</source>
        <translation>%1 of %2 MB</translation>
    </message>
</context>
<context>
    <name>SignalPrintout</name>
    <message>
        <source>мкВ/мм</source>
        <translation>µV/mm</translation>
    </message>
    <message>
        <source>the record holds no signal to print</source>
        <translation>the record holds no signal to print</translation>
    </message>
    <message>
        <source>the record could not be read: %1</source>
        <translation>the record could not be read: %1</translation>
    </message>
    <message>
        <source>the PDF could not be started</source>
        <translation>the PDF could not be started</translation>
    </message>
    <message>
        <source>the PDF could not take another page</source>
        <translation>the PDF could not take another page</translation>
    </message>
    <message>
        <source>Cannot print the signal of the record</source>
        <translation>Cannot print the signal of the record</translation>
    </message>
    <message>
        <source>Export PDF</source>
        <translation>Export PDF</translation>
    </message>
    <message>
        <source>Cannot save file</source>
        <translation>Cannot save file</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>Signal to PDF</source>
        <translation>Signal to PDF</translation>
    </message>
    <message>
        <source>Printing to &quot;%1&quot;</source>
        <translation>Printing to &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Page %1 of %2</translation>
    </message>
</context>
<context>
    <name>ExportJob</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>RecordTdfExport</name>
    <message>
        <source>Error converting EDF to TDF</source>
        <translation>Error converting EDF to TDF</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Export to TDF</source>
        <translation>Export to TDF</translation>
    </message>
    <message>
        <source>Exporting to &quot;%1&quot;</source>
        <translation>Exporting to &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 of %2 written</source>
        <translation>%1 of %2 written</translation>
    </message>
    <message>
        <source>the record could not be read: %1</source>
        <translation>the record could not be read: %1</translation>
    </message>
    <message>
        <source>Text Data Format (TDF)</source>
        <translation>Text Data Format (TDF)</translation>
    </message>
</context>
<context>
    <name>ZipJournalNotices</name>
    <message>
        <source>An import from a zip archive was ended before it finished. Its journal &quot;%1&quot; was not used to complete or undo it, since another user could have written it. The records of these files may be left partly replaced:
%2</source>
        <translation>An import from a zip archive was ended before it finished. Its journal &quot;%1&quot; was not used to complete or undo it, since another user could have written it. The records of these files may be left partly replaced:
%2</translation>
    </message>
    <message>
        <source>A zip transfer was ended before it finished. Its journal &quot;%1&quot; was not used to remove what it left, since another user could have written it. These files are left:
%2</source>
        <translation>A zip transfer was ended before it finished. Its journal &quot;%1&quot; was not used to remove what it left, since another user could have written it. These files are left:
%2</translation>
    </message>
</context>
</TS>
