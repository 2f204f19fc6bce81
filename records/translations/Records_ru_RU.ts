<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>CopyAction</name>
    <message>
        <source>Копировать</source>
        <translation>Копировать</translation>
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
        <source>Cannot move &quot;%1&quot; to the trash: %2</source>
        <translation>Не удалось переместить «%1» в корзину: %2</translation>
    </message>
    <message>
        <source>Cannot move the folder &quot;%1&quot; into itself.</source>
        <translation>Папку «%1» нельзя переместить в неё саму.</translation>
    </message>
    <message>
        <source>Cannot move the folder &quot;%1&quot; to &quot;%2&quot;.</source>
        <translation>Не удалось переместить папку «%1» в «%2».</translation>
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
        <source>Cannot move &quot;%1&quot; to the trash: %2</source>
        <translation>Не удалось переместить «%1» в корзину: %2</translation>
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
</TS>
