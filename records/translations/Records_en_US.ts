<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CopyAction</name>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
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
        <source>Cannot move &quot;%1&quot; to the trash: %2</source>
        <translation>Cannot move &quot;%1&quot; to the trash: %2</translation>
    </message>
    <message>
        <source>Cannot move the folder &quot;%1&quot; into itself.</source>
        <translation>Cannot move the folder &quot;%1&quot; into itself.</translation>
    </message>
    <message>
        <source>Cannot move the folder &quot;%1&quot; to &quot;%2&quot;.</source>
        <translation>Cannot move the folder &quot;%1&quot; to &quot;%2&quot;.</translation>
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
        <source>Cannot move &quot;%1&quot; to the trash: %2</source>
        <translation>Cannot move &quot;%1&quot; to the trash: %2</translation>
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
</TS>
