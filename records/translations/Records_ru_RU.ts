<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>CopyAction</name>
    <message>
        <source>Копировать</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Copying &quot;%1&quot;</source>
        <translation>Копирование «%1»</translation>
    </message>
</context>
<context>
    <name>CreateFolderAction</name>
    <message>
        <source>Создать папку</source>
        <translation>Создать папку</translation>
    </message>
    <message>
        <source>Новая папка</source>
        <translation>Новая папка</translation>
    </message>
    <message>
        <source>Cannot create the folder &quot;%1&quot;.</source>
        <translation>Не удалось создать папку «%1».</translation>
    </message>
</context>
<context>
    <name>CutAction</name>
    <message>
        <source>Вырезать</source>
        <translation>Вырезать</translation>
    </message>
</context>
<context>
    <name>ECGGraphic</name>
    <message>
        <source>Добавить пик</source>
        <translation>Добавить пик</translation>
    </message>
    <message>
        <source>Удалить пик</source>
        <translation>Удалить пик</translation>
    </message>
</context>
<context>
    <name>ECGGraphicSettingsButton</name>
    <message>
        <source>Настройки</source>
        <translation>Настройки</translation>
    </message>
</context>
<context>
    <name>ExportToZipAction</name>
    <message>
        <source>Экспорт выбранных в .zip</source>
        <translation>Экспорт выбранных в .zip</translation>
    </message>
    <message>
        <source>Нет выбранных файлов!</source>
        <translation>Нет выбранных файлов!</translation>
    </message>
    <message>
        <source>Отметьте файлы для экспорта!</source>
        <translation>Отметьте файлы для экспорта!</translation>
    </message>
    <message>
        <source>Экспорт в .ZIP</source>
        <translation>Экспорт в .ZIP</translation>
    </message>
    <message>
        <source>Архив</source>
        <translation>Архив</translation>
    </message>
    <message>
        <source>The archive &quot;%1&quot; was written without these files:</source>
        <translation>Архив «%1» записан без этих файлов:</translation>
    </message>
    <message>
        <source>Exporting to &quot;%1&quot;</source>
        <translation>Экспорт в «%1»</translation>
    </message>
</context>
<context>
    <name>FilenameDialog</name>
    <message>
        <source>Ок</source>
        <translation>Ок</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Название папки не может быть пустым</source>
        <translation>Название папки не может быть пустым</translation>
    </message>
    <message>
        <source>Задайте непустое имя папки</source>
        <translation>Задайте непустое имя папки</translation>
    </message>
    <message>
        <source>Недопустимое имя</source>
        <translation>Недопустимое имя</translation>
    </message>
    <message>
        <source>Имя не может состоять из одних пробелов, быть &quot;.&quot; или &quot;..&quot; или содержать &quot;/&quot; и &quot;\&quot;</source>
        <translation>Имя не может состоять из одних пробелов, быть &quot;.&quot; или &quot;..&quot; или содержать &quot;/&quot; и &quot;\&quot;</translation>
    </message>
    <message>
        <source>Папка с таким именем уже существует</source>
        <translation>Папка с таким именем уже существует</translation>
    </message>
    <message>
        <source>Задайте уникальное имя для папки</source>
        <translation>Задайте уникальное имя для папки</translation>
    </message>
</context>
<context>
    <name>Generic</name>
    <message>
        <source>File error</source>
        <translation>Ошибка файла</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Имя файла</translation>
    </message>
    <message>
        <source>Cannot open</source>
        <translation>Не удаётся открыть</translation>
    </message>
    <message>
        <source>HannWindowSize</source>
        <translation>Размер окна Ханна</translation>
    </message>
    <message>
        <source>CalcType</source>
        <translation>Тип расчёта</translation>
    </message>
</context>
<context>
    <name>GraphicMenu</name>
    <message>
        <source>Время</source>
        <translation>Время</translation>
    </message>
    <message>
        <source>Номер отсчёта</source>
        <translation>Номер отсчёта</translation>
    </message>
    <message>
        <source>Величина сигнала</source>
        <translation>Величина сигнала</translation>
    </message>
    <message>
        <source>Величины сигналов</source>
        <translation>Величины сигналов</translation>
    </message>
    <message>
        <source>uV</source>
        <translation>мкВ</translation>
    </message>
    <message>
        <source>Подвинуть этот R-пик</source>
        <translation>Подвинуть этот R-пик</translation>
    </message>
    <message>
        <source>Тактильно (нажмите на график правой кнопкой ещё раз)</source>
        <translation>Тактильно (нажмите на график правой кнопкой ещё раз)</translation>
    </message>
    <message>
        <source>Вправо на 1 мс</source>
        <translation>Вправо на 1 мс</translation>
    </message>
    <message>
        <source>Вправо на 5 мс</source>
        <translation>Вправо на 5 мс</translation>
    </message>
    <message>
        <source>Вправо на 10 мс</source>
        <translation>Вправо на 10 мс</translation>
    </message>
    <message>
        <source>Влево на 1 мс</source>
        <translation>Влево на 1 мс</translation>
    </message>
    <message>
        <source>Влево на 5 мс</source>
        <translation>Влево на 5 мс</translation>
    </message>
    <message>
        <source>Влево на 10 мс</source>
        <translation>Влево на 10 мс</translation>
    </message>
    <message>
        <source>Удалить этот R-пик</source>
        <translation>Удалить этот R-пик</translation>
    </message>
    <message>
        <source>Добавить новый R-пик</source>
        <translation>Добавить новый R-пик</translation>
    </message>
    <message>
        <source>или левой кнопкой мыши + ALT на клавиатуре</source>
        <translation>или левой кнопкой мыши + ALT на клавиатуре</translation>
    </message>
</context>
<context>
    <name>ImportFromZipAction</name>
    <message>
        <source>Импорт из .zip</source>
        <translation>Импорт из .zip</translation>
    </message>
    <message>
        <source>Импорт из .ZIP</source>
        <translation>Импорт из .ZIP</translation>
    </message>
    <message>
        <source>Архив</source>
        <translation>Архив</translation>
    </message>
    <message>
        <source>Cannot open</source>
        <translation>Не удалось открыть</translation>
    </message>
    <message>
        <source>There are no files to import in this archive</source>
        <translation>Нет подходящих файлов для импорта в этом архиве</translation>
    </message>
    <message>
        <source>Do you confirm import of files to the directory</source>
        <translation>Вы подтверждаете импорт файлов в директорию</translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>Кодек</translation>
    </message>
    <message>
        <source>Override</source>
        <translation>С перезаписью</translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>Чтение %1</translation>
    </message>
    <message>
        <source>Importing from &quot;%1&quot;</source>
        <translation>Импорт из «%1»</translation>
    </message>
</context>
<context>
    <name>PasteAction</name>
    <message>
        <source>Вставить</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>&quot;%1&quot; no longer exists.</source>
        <translation>«%1» больше не существует.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Записи</source>
        <translation>Записи</translation>
    </message>
</context>
<context>
    <name>RecordGroup</name>
    <message>
        <source>The record &quot;%1&quot; no longer exists.</source>
        <translation>Записи «%1» больше не существует.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already exists.</source>
        <translation>«%1» уже существует.</translation>
    </message>
    <message>
        <source>Cannot move &quot;%1&quot; to &quot;%2&quot;: %3</source>
        <translation>Не удалось переместить «%1» в «%2»: %3</translation>
    </message>
    <message>
        <source>Cannot copy &quot;%1&quot; to &quot;%2&quot;: %3</source>
        <translation>Не удалось скопировать «%1» в «%2»: %3</translation>
    </message>
    <message>
        <source>Cannot move the folder &quot;%1&quot; into itself.</source>
        <translation>Папку «%1» нельзя переместить в неё саму.</translation>
    </message>
    <message>
        <source>Cannot move the folder &quot;%1&quot; to &quot;%2&quot;.</source>
        <translation>Не удалось переместить папку «%1» в «%2».</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is being recorded; stop the recording first.</source>
        <translation>«%1» ещё записывается; сначала остановите запись.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is being exported to a zip archive; wait until the export ends or cancel it.</source>
        <translation>«%1» сейчас экспортируется в архив zip; дождитесь конца экспорта или отмените его.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is being imported from a zip archive; wait until the import ends or cancel it.</source>
        <translation>«%1» сейчас импортируется из архива zip; дождитесь конца импорта или отмените его.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is being copied; wait until the copy ends or cancel it.</source>
        <translation>«%1» сейчас копируется; дождитесь конца копирования или отмените его.</translation>
    </message>
    <message>
        <source>it lies on another file system</source>
        <translation>он находится в другой файловой системе</translation>
    </message>
    <message>
        <source>no file can be made in its folder</source>
        <translation>в его папке нельзя создать файл</translation>
    </message>
    <message>
        <source>The record was moved, but these of its files stayed behind as well:</source>
        <translation>Запись перемещена, но эти её файлы остались и на прежнем месте:</translation>
    </message>
</context>
<context>
    <name>RecordExportNames</name>
    <message>
        <source>Этот файл относится к записи и не будет перезаписан</source>
        <translation>Этот файл относится к записи и не будет перезаписан</translation>
    </message>
    <message>
        <source>Cannot save file</source>
        <translation>Не удаётся сохранить файл</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Причина: %1</translation>
    </message>
</context>
<context>
    <name>RecordReportPdf</name>
    <message>
        <source>Export PDF</source>
        <translation>Экспорт в PDF</translation>
    </message>
    <message>
        <source>Cannot save file</source>
        <translation>Не удаётся сохранить файл</translation>
    </message>
    <message>
        <source>Cannot make a report of the record</source>
        <translation>Не удаётся составить отчёт по записи</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Причина: %1</translation>
    </message>
</context>
<context>
    <name>RecordsMenu</name>
    <message>
        <source>Добавить отрезок</source>
        <translation>Добавить отрезок</translation>
    </message>
    <message>
        <source>Показать в проводнике</source>
        <translation>Показать в проводнике</translation>
    </message>
    <message>
        <source>Добавить запись</source>
        <translation>Добавить запись</translation>
    </message>
    <message>
        <source>Удалить отрезок</source>
        <translation>Удалить отрезок</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Удалить</translation>
    </message>
</context>
<context>
    <name>RecordsRRExport</name>
    <message>
        <source>Spreadsheet</source>
        <translation>Электронная таблица</translation>
    </message>
    <message>
        <source>CSV</source>
        <translation>CSV</translation>
    </message>
    <message>
        <source>Save RR-intervals</source>
        <translation>Сохранить RR-интервалы</translation>
    </message>
    <message>
        <source>Export error</source>
        <translation>Ошибка экспорта</translation>
    </message>
    <message>
        <source>No valid experiment</source>
        <translation>Нет доступных записей</translation>
    </message>
    <message>
        <source>Overall</source>
        <translation>Сводка</translation>
    </message>
    <message>
        <source>File does not exist</source>
        <translation>Файл не существует</translation>
    </message>
    <message>
        <source>Something wrong with</source>
        <translation>Ошибка в файле</translation>
    </message>
    <message>
        <source>Definitions</source>
        <translation>Определения</translation>
    </message>
    <message>
        <source>Cannot save file</source>
        <translation>Не удаётся сохранить файл</translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>Чтение %1</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Причина: %1</translation>
    </message>
    <message>
        <source>Reading %1: peaks %2 %</source>
        <translation>Чтение %1: пики %2 %</translation>
    </message>
    <message>
        <source>Saving</source>
        <translation>Сохранение</translation>
    </message>
    <message>
        <source>Segment %1 of %2</source>
        <translation>Отрезок %1 из %2</translation>
    </message>
    <message>
        <source>the folder does not take files</source>
        <translation>в папку нельзя записать файлы</translation>
    </message>
    <message>
        <source>Exporting to &quot;%1&quot;</source>
        <translation>Экспорт в «%1»</translation>
    </message>
</context>
<context>
    <name>RecordsTableWidget</name>
    <message>
        <source>Records</source>
        <translation>Записи</translation>
    </message>
    <message>
        <source>Refresh records list</source>
        <translation>Обновить список записей</translation>
    </message>
    <message>
        <source>Open record file</source>
        <translation>Открыть файл записи</translation>
    </message>
    <message>
        <source>Отрезок</source>
        <translation>Отрезок</translation>
    </message>
    <message>
        <source>Move this folder to trash?</source>
        <translation>Переместить эту папку в корзину?</translation>
    </message>
    <message>
        <source>Move these folders to trash?</source>
        <translation>Переместить эти папки в корзину?</translation>
    </message>
    <message>
        <source>Move this record to trash?</source>
        <translation>Переместить эту запись в корзину?</translation>
    </message>
    <message>
        <source>Move these records to trash?</source>
        <translation>Переместить эти записи в корзину?</translation>
    </message>
    <message>
        <source>Move these files and folders to trash?</source>
        <translation>Переместить эти записи и папки в корзину?</translation>
    </message>
    <message>
        <source>Remove records</source>
        <translation>Удалить записи</translation>
    </message>
    <message>
        <source>These records are not listed: their file names are not valid UTF-8, so the program cannot open them. Rename them to see them here.</source>
        <translation>Эти записи не показаны в списке: имена их файлов не в кодировке UTF-8, и программа не может их открыть. Переименуйте их, чтобы они появились здесь.</translation>
    </message>
    <message>
        <source>These folders are not listed, nor any record in them: their names are not valid UTF-8. Rename them to see their records here.</source>
        <translation>Эти папки и записи в них не показаны в списке: их имена не в кодировке UTF-8. Переименуйте их, чтобы их записи появились здесь.</translation>
    </message>
    <message>
        <source>Moving &quot;%1&quot;</source>
        <translation>Перемещение «%1»</translation>
    </message>
    <message>
        <source>Moving %1 records</source>
        <translation>Перемещение записей: %1</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Перемещение</translation>
    </message>
</context>
<context>
    <name>RenameAction</name>
    <message>
        <source>Переименовать</source>
        <translation>Переименовать</translation>
    </message>
    <message>
        <source>Cannot rename the folder &quot;%1&quot; to &quot;%2&quot;.</source>
        <translation>Не удалось переименовать папку «%1» в «%2».</translation>
    </message>
</context>
<context>
    <name>Trash</name>
    <message>
        <source>Cannot move &quot;%1&quot; to the trash: %2</source>
        <translation>Не удалось переместить «%1» в корзину: %2</translation>
    </message>
    <message>
        <source>the trash folder &quot;%1&quot; cannot be created</source>
        <translation>не удаётся создать папку корзины «%1»</translation>
    </message>
    <message>
        <source>the system has no trash for it</source>
        <translation>в системе нет корзины для него</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was moved to &quot;%2&quot;, which is not a trash folder, and cannot be put back</source>
        <translation>«%1» перемещён в «%2», которая не является корзиной, и не может быть возвращён</translation>
    </message>
    <message>
        <source>Cannot move &quot;%1&quot; to the trash: the system put it in &quot;%2&quot;, which is not a trash folder</source>
        <translation>Не удалось переместить «%1» в корзину: система поместила его в «%2», которая не является корзиной</translation>
    </message>
</context>
<context>
    <name>ZipExport</name>
    <message>
        <source>&quot;%1&quot; was written, but it may not be on the disk yet: %2</source>
        <translation>«%1» записан, но, возможно, ещё не сохранён на диске: %2</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: %2</source>
        <translation>Не удалось записать «%1»: %2</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot; (%2)</source>
        <translation>Не удалось записать «%1» (%2)</translation>
    </message>
    <message>
        <source>compression failed</source>
        <translation>ошибка сжатия</translation>
    </message>
    <message>
        <source>Cannot read &quot;%1&quot;: %2</source>
        <translation>Не удалось прочитать «%1»: %2</translation>
    </message>
    <message>
        <source>Nothing was written to &quot;%1&quot;: none of the files is a regular file.</source>
        <translation>В «%1» ничего не записано: ни один из файлов не является обычным файлом.</translation>
    </message>
    <message>
        <source>a link to a file that does not exist</source>
        <translation>ссылка на несуществующий файл</translation>
    </message>
</context>
<context>
    <name>ZipImport</name>
    <message>
        <source>The imported files in &quot;%1&quot; may not be on the disk yet: %2</source>
        <translation>Импортированные файлы в «%1», возможно, ещё не сохранены на диске: %2</translation>
    </message>
    <message>
        <source>cannot replace &quot;%1&quot;: %2</source>
        <translation>не удалось заменить «%1»: %2</translation>
    </message>
    <message>
        <source>its place was changed since the listing</source>
        <translation>её место изменилось после просмотра архива</translation>
    </message>
    <message>
        <source>cannot write &quot;%1&quot;: %2</source>
        <translation>не удалось записать «%1»: %2</translation>
    </message>
    <message>
        <source>not imported, since another file of its record was refused</source>
        <translation>не импортирован, так как другой файл этой записи отклонён</translation>
    </message>
    <message>
        <source>Not imported:</source>
        <translation>Не импортировано:</translation>
    </message>
    <message>
        <source>not a readable zip archive (%1)</source>
        <translation>не читается как zip-архив (%1)</translation>
    </message>
    <message>
        <source>symbolic link</source>
        <translation>символическая ссылка</translation>
    </message>
    <message>
        <source>appears twice in the archive</source>
        <translation>встречается в архиве дважды</translation>
    </message>
    <message>
        <source>Override</source>
        <translation>С перезаписью</translation>
    </message>
    <message>
        <source>The archive is not open.</source>
        <translation>Архив не открыт.</translation>
    </message>
    <message>
        <source>Cannot create the folder &quot;%1&quot;: %2</source>
        <translation>Не удалось создать папку «%1»: %2</translation>
    </message>
    <message>
        <source>The files need %1 bytes, but only %2 bytes are free in &quot;%3&quot;. Nothing was imported.</source>
        <translation>Файлам нужно %1 байт, а в «%3» свободно только %2 байт. Ничего не импортировано.</translation>
    </message>
    <message>
        <source>exists and was not listed for replacement</source>
        <translation>уже существует и не был отмечен для перезаписи</translation>
    </message>
    <message>
        <source>cannot create the folder &quot;%1&quot;</source>
        <translation>не удалось создать папку «%1»</translation>
    </message>
    <message>
        <source>cannot be read (%1)</source>
        <translation>не читается (%1)</translation>
    </message>
    <message>
        <source>Cannot write in &quot;%1&quot;: %2</source>
        <translation>Не удалось записать в «%1»: %2</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: %2</source>
        <translation>Не удалось записать «%1»: %2</translation>
    </message>
    <message>
        <source>inflates beyond the %1 bytes its header declares</source>
        <translation>распаковывается больше, чем %1 байт, указанных в его заголовке</translation>
    </message>
    <message>
        <source>damaged in the archive</source>
        <translation>повреждён в архиве</translation>
    </message>
    <message>
        <source>Nothing was imported.</source>
        <translation>Ничего не импортировано.</translation>
    </message>
    <message>
        <source>its folder was changed since the listing</source>
        <translation>её папка изменилась после просмотра архива</translation>
    </message>
    <message>
        <source>a program, not a record file</source>
        <translation>программа, а не файл записи</translation>
    </message>
    <message>
        <source>not a record file</source>
        <translation>не файл записи</translation>
    </message>
    <message>
        <source>its record is being recorded (&quot;%1&quot;)</source>
        <translation>эта запись ещё идёт («%1»)</translation>
    </message>
    <message>
        <source>not a readable zip archive</source>
        <translation>не читается как zip-архив</translation>
    </message>
    <message>
        <source>its list of files is damaged after %1 of its %2 entries</source>
        <translation>его список файлов повреждён после %1 из %2 записей</translation>
    </message>
    <message>
        <source>the listing was stopped</source>
        <translation>чтение списка прервано</translation>
    </message>
    <message>
        <source>its record is being exported (&quot;%1&quot;)</source>
        <translation>эта запись сейчас экспортируется («%1»)</translation>
    </message>
    <message>
        <source>its record is being imported (&quot;%1&quot;)</source>
        <translation>эта запись сейчас импортируется («%1»)</translation>
    </message>
    <message>
        <source>its record is being copied (&quot;%1&quot;)</source>
        <translation>эта запись сейчас копируется («%1»)</translation>
    </message>
</context>
<context>
    <name>ZipPathGuard</name>
    <message>
        <source>not a file name</source>
        <translation>не имя файла</translation>
    </message>
    <message>
        <source>absolute path</source>
        <translation>абсолютный путь</translation>
    </message>
    <message>
        <source>drive letter</source>
        <translation>буква диска</translation>
    </message>
    <message>
        <source>leads out of the target folder</source>
        <translation>ведёт за пределы папки назначения</translation>
    </message>
    <message>
        <source>would write through a symbolic link</source>
        <translation>запись шла бы через символическую ссылку</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder</source>
        <translation>«%1» не является папкой</translation>
    </message>
    <message>
        <source>cannot create the folder &quot;%1&quot;</source>
        <translation>не удалось создать папку «%1»</translation>
    </message>
    <message>
        <source>cannot create the folder &quot;%1&quot;: %2</source>
        <translation>не удалось создать папку «%1»: %2</translation>
    </message>
    <message>
        <source>cannot open the folder &quot;%1&quot;: %2</source>
        <translation>не удалось открыть папку «%1»: %2</translation>
    </message>
</context>
<context>
    <name>DeviationChart</name>
    <message>
        <source>Deviation</source>
        <translation>Вариационная пульсограмма</translation>
    </message>
</context>
<context>
    <name>OverallTable</name>
    <message>
        <source>Mean (average)</source>
        <translation>Среднее значение</translation>
    </message>
    <message>
        <source>Dispersion</source>
        <translation>Дисперсия</translation>
    </message>
    <message>
        <source>Standard deviation</source>
        <translation>Стандартное отклонение</translation>
    </message>
</context>
<context>
    <name>PoincarePlot</name>
    <message>
        <source>Poincare</source>
        <translation>Скаттерограмма</translation>
    </message>
    <message>
        <source>Auto scale min and max</source>
        <translation>Автомасштаб минимума и максимума</translation>
    </message>
</context>
<context>
    <name>PulseRangeStatsViewer</name>
    <message>
        <source>Blood pressure</source>
        <translation>Кровяное давление</translation>
    </message>
    <message>
        <source>Pulse range</source>
        <translation>Изменение пульса</translation>
    </message>
    <message>
        <source>Recalc</source>
        <translation>Пересчитать</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>Не удалось записать %1</translation>
    </message>
</context>
<context>
    <name>RRSpectrumWidget</name>
    <message>
        <source>Spectrum</source>
        <translation>Спектр</translation>
    </message>
    <message>
        <source>Use Smoothing</source>
        <translation>Сглаживание</translation>
    </message>
    <message>
        <source>Недостаточно данных</source>
        <translation>Недостаточно данных</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Гц</translation>
    </message>
    <message>
        <source>ms²/Hz</source>
        <translation>мс²/Гц</translation>
    </message>
</context>
<context>
    <name>RRStatTable</name>
    <message>
        <source>Показатели</source>
        <translation>Показатели</translation>
    </message>
</context>
<context>
    <name>RhythmogrammWidget</name>
    <message>
        <source>Intervallogramm</source>
        <translation>Интервалограмма</translation>
    </message>
    <message>
        <source>No data to display</source>
        <translation>Нет данных для отображения</translation>
    </message>
    <message>
        <source>#</source>
        <translation>№</translation>
    </message>
    <message>
        <source>Filtered and smoothened</source>
        <translation>Отфильтрованные и сглаженные</translation>
    </message>
    <message>
        <source>Filtered</source>
        <translation>Отфильтрованные</translation>
    </message>
    <message>
        <source>Original (default)</source>
        <translation>Исходные (по умолчанию)</translation>
    </message>
    <message>
        <source>Show height from 0</source>
        <translation>Высота от 0</translation>
    </message>
</context>
<context>
    <name>SpectrumAnalysisWidget</name>
    <message>
        <source>SpectrumTable</source>
        <translation>Таблица спектра</translation>
    </message>
    <message>
        <source>Расшифровка и математика</source>
        <translation>Расшифровка и математика</translation>
    </message>
    <message>
        <source>from</source>
        <translation>с</translation>
    </message>
    <message>
        <source>to</source>
        <translation>по</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>Амплитуда</translation>
    </message>
    <message>
        <source>Гц</source>
        <translation>Гц</translation>
    </message>
    <message>
        <source>c</source>
        <translation>с</translation>
    </message>
    <message>
        <source>частота дискретизации</source>
        <translation>частота дискретизации</translation>
    </message>
    <message>
        <source>выбранное время</source>
        <translation>выбранное время</translation>
    </message>
    <message>
        <source>отсчётов данных</source>
        <translation>отсчётов данных</translation>
    </message>
    <message>
        <source>отсчётов данных для Фурье преобразований (степень двойки)</source>
        <translation>отсчётов данных для Фурье преобразований (степень двойки)</translation>
    </message>
    <message>
        <source>размер спектра (количество столбцов)</source>
        <translation>размер спектра (количество столбцов)</translation>
    </message>
    <message>
        <source>дискрет спектра (величина x одного столбца)</source>
        <translation>дискрет спектра (величина x одного столбца)</translation>
    </message>
</context>
<context>
    <name>SpectrumCalcVar</name>
    <message>
        <source>PowerIndex</source>
        <translation>Индекс мощности</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Мощность</translation>
    </message>
    <message>
        <source>PowerSum</source>
        <translation>Плотность мощности</translation>
    </message>
    <message>
        <source>Sum</source>
        <translation>Сумма</translation>
    </message>
    <message>
        <source>Percentage</source>
        <translation>Процент</translation>
    </message>
    <message>
        <source>Integral</source>
        <translation>Интеграл</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Максимум</translation>
    </message>
    <message>
        <source>Dominant</source>
        <translation>Доминирующая частота</translation>
    </message>
    <message>
        <source>DominantCoarse</source>
        <translation>Доминирующая частота (шаг 0,05 Гц)</translation>
    </message>
    <message>
        <source>WeightedAverage</source>
        <translation>Средневзвешенная частота</translation>
    </message>
</context>
<context>
    <name>SpectrumAnalisysSettings</name>
    <message>
        <source>Introduction</source>
        <translation>Таблица показывает для каждого канала содержание ЭЭГ-ритмов на выбранном отрезке записи, вычисленное по амплитудному спектру.</translation>
    </message>
</context>
<context>
    <name>ExportNotice</name>
    <message>
        <source>Exported to %1</source>
        <translation>Экспортировано в %1</translation>
    </message>
    <message>
        <source>No program of the desktop opened %1</source>
        <translation>Ни одна программа рабочего стола не открыла %1</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Причина: %1</translation>
    </message>
    <message>
        <source>it has no signal channels, only annotations</source>
        <translation>в ней нет каналов сигнала, только аннотации</translation>
    </message>
</context>
<context>
    <name>FileTransferJob</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>%1 of %2 MB</source>
        <translation>%1 из %2 МБ</translation>
    </message>
</context>
<context>
    <name>SignalPrintout</name>
    <message>
        <source>мкВ/мм</source>
        <translation>мкВ/мм</translation>
    </message>
    <message>
        <source>the record holds no signal to print</source>
        <translation>в записи нет сигнала для печати</translation>
    </message>
    <message>
        <source>the record could not be read: %1</source>
        <translation>запись не удалось прочитать: %1</translation>
    </message>
    <message>
        <source>the PDF could not be started</source>
        <translation>не удалось начать PDF</translation>
    </message>
    <message>
        <source>the PDF could not take another page</source>
        <translation>в PDF не удалось добавить страницу</translation>
    </message>
    <message>
        <source>Cannot print the signal of the record</source>
        <translation>Не удаётся напечатать сигнал записи</translation>
    </message>
    <message>
        <source>Export PDF</source>
        <translation>Экспорт PDF</translation>
    </message>
    <message>
        <source>Cannot save file</source>
        <translation>Не удаётся сохранить файл</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Причина: %1</translation>
    </message>
    <message>
        <source>Signal to PDF</source>
        <translation>Сигнал в PDF</translation>
    </message>
    <message>
        <source>Printing to &quot;%1&quot;</source>
        <translation>Печать в «%1»</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Страница %1 из %2</translation>
    </message>
</context>
<context>
    <name>ExportJob</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>RecordTdfExport</name>
    <message>
        <source>Error converting EDF to TDF</source>
        <translation>Ошибка преобразования EDF в TDF</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Причина: %1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Export to TDF</source>
        <translation>Экспорт в TDF</translation>
    </message>
    <message>
        <source>Exporting to &quot;%1&quot;</source>
        <translation>Экспорт в «%1»</translation>
    </message>
    <message>
        <source>%1 of %2 written</source>
        <translation>записано %1 из %2</translation>
    </message>
    <message>
        <source>the record could not be read: %1</source>
        <translation>запись не удалось прочитать: %1</translation>
    </message>
    <message>
        <source>Text Data Format (TDF)</source>
        <translation>Текстовый формат данных (TDF)</translation>
    </message>
</context>
<context>
    <name>ZipJournalNotices</name>
    <message>
        <source>An import from a zip archive was ended before it finished. Its journal &quot;%1&quot; was not used to complete or undo it, since another user could have written it. The records of these files may be left partly replaced:
%2</source>
        <translation>Импорт из zip-архива был прерван до завершения. Его журнал «%1» не использован, чтобы завершить или отменить импорт, так как его мог записать другой пользователь. Записи этих файлов могут остаться заменёнными лишь частично:
%2</translation>
    </message>
    <message>
        <source>A zip transfer was ended before it finished. Its journal &quot;%1&quot; was not used to remove what it left, since another user could have written it. These files are left:
%2</source>
        <translation>Обмен через zip-архив был прерван до завершения. Его журнал «%1» не использован, чтобы удалить оставшееся, так как его мог записать другой пользователь. Остались эти файлы:
%2</translation>
    </message>
</context>
</TS>
