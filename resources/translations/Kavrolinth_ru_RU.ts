<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>DataFiltersWidget</name>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Apply filters</source>
        <translation>Применить фильтры</translation>
    </message>
    <message>
        <source>Поканальный монтаж</source>
        <translation>Поканальный монтаж</translation>
    </message>
</context>
<context>
    <name>DeviceSearchWidget</name>
    <message>
        <source>Устройства не найдены</source>
        <translation>Устройства не найдены</translation>
    </message>
    <message>
        <source>Устройства c таким названием не найдены</source>
        <translation>Устройства c таким названием не найдены</translation>
    </message>
    <message>
        <source>Start searching</source>
        <translation>Начать поиск</translation>
    </message>
    <message>
        <source>Searching for devices...</source>
        <translation>Поиск устройств...</translation>
    </message>
    <message>
        <source>Stop device</source>
        <translation>Остановить устройство</translation>
    </message>
    <message>
        <source>Bluetooth is not found or is disabled</source>
        <translation>Bluetooth не найден или выключен</translation>
    </message>
    <message>
        <source>Filter found devices by name</source>
        <translation>Отбор найденных устройств по названию</translation>
    </message>
    <message>
        <source>Подключение к устройству</source>
        <translation>Подключение к устройству</translation>
    </message>
</context>
<context>
    <name>DravisoneDeviceButton</name>
    <message>
        <source>Отметить устройство как &quot;любимое&quot;</source>
        <translation>Отметить устройство как &quot;любимое&quot;</translation>
    </message>
    <message>
        <source>Любимые устройства автоматически запускаются при старте программы</source>
        <translation>Любимые устройства автоматически запускаются при старте программы</translation>
    </message>
    <message>
        <source>Подключение через</source>
        <translation>Подключение через</translation>
    </message>
    <message>
        <source>c</source>
        <translation>с</translation>
    </message>
    <message>
        <source>Нажмите, чтобы прервать.</source>
        <translation>Нажмите, чтобы прервать.</translation>
    </message>
    <message>
        <source>Автомонтаж</source>
        <translation>Автомонтаж</translation>
    </message>
    <message>
        <source>к.</source>
        <translation>к.</translation>
    </message>
</context>
<context>
    <name>DravisoneMainMenu</name>
    <message>
        <source>New
version</source>
        <translation>Новая
версия</translation>
    </message>
</context>
<context>
    <name>DravisoneMainWindow</name>
    <message>
        <source>Device</source>
        <translation>Устройство</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Записи</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Device connection and data</source>
        <translation>Подключение устройства и данные</translation>
    </message>
    <message>
        <source>View recorded data for current profile</source>
        <translation>Просмотреть записи текущего профиля</translation>
    </message>
    <message>
        <source>System, device and connection settings</source>
        <translation>Настройки системы, устройств и подключений</translation>
    </message>
    <message>
        <source>Program info and feedback</source>
        <translation>Информация и поддержка</translation>
    </message>
    <message>
        <source>Новая версия</source>
        <translation>Новая версия</translation>
    </message>
</context>
<context>
    <name>EEGRecordingWidget</name>
    <message>
        <source>Запись</source>
        <translation>Запись</translation>
    </message>
    <message>
        <source>Приостановить запись</source>
        <translation>Приостановить запись</translation>
    </message>
    <message>
        <source>Продолжить запись</source>
        <translation>Продолжить запись</translation>
    </message>
    <message>
        <source>Нажмите для начала записи EDF и ZVD файла</source>
        <translation>Нажмите для начала записи EDF и ZVD файла</translation>
    </message>
    <message>
        <source>Файлы сохраняются в папку</source>
        <translation>Файлы сохраняются в папку</translation>
    </message>
    <message>
        <source>Нажмите, что остановить запись файла:</source>
        <translation>Нажмите, что остановить запись файла:</translation>
    </message>
    <message>
        <source>no device is running</source>
        <translation>нет работающего устройства</translation>
    </message>
    <message>
        <source>The recording could not start in the folder %1: %2.</source>
        <translation>Запись не началась в папке %1: %2.</translation>
    </message>
    <message>
        <source>The record file %1 could not be written: %2.</source>
        <translation>Не удалось записать файл записи %1: %2.</translation>
    </message>
    <message>
        <source>The record file %1 could not be written: %2. The recording was stopped; what was recorded before is kept.</source>
        <translation>Не удалось записать файл записи %1: %2. Запись остановлена; записанное до этого сохранено.</translation>
    </message>
    <message>
        <source>The record file %1 could not be written: %2. The recording goes on without it.</source>
        <translation>Не удалось записать файл записи %1: %2. Запись продолжается без него.</translation>
    </message>
</context>
<context>
    <name>FolderSelectWidget</name>
    <message>
        <source>Папка для записи:</source>
        <translation>Папка для записи:</translation>
    </message>
    <message>
        <source>Записи</source>
        <translation>Записи</translation>
    </message>
</context>
<context>
    <name>Generic</name>
    <message>
        <source>Language change</source>
        <translation>Смена языка</translation>
    </message>
    <message>
        <source>To translate the app to the other language a restart is required. 
Restart now?</source>
        <translation>Для смены языка необходим перезапуск.
Перезапустить сейчас?</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Не сейчас</translation>
    </message>
    <message>
        <source>Filter...</source>
        <translation>Фильтр...</translation>
    </message>
    <message>
        <source>kHz</source>
        <translation>кГц</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Батарея</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Прошивка</translation>
    </message>
    <message>
        <source>Sampling rate</source>
        <translation>Частота дискретизации</translation>
    </message>
    <message>
        <source>m</source>
        <translation>м</translation>
    </message>
    <message>
        <source>uV</source>
        <translation>мкВ</translation>
    </message>
    <message>
        <source>mV</source>
        <translation>мВ</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Pause visual data</source>
        <translation>Приостановить отображение</translation>
    </message>
    <message>
        <source>Continue visual data</source>
        <translation>Продолжить отображение</translation>
    </message>
    <message>
        <source>Collecting data, please wait</source>
        <translation>Сбор данных, подождите</translation>
    </message>
    <message>
        <source>Annotations</source>
        <translation>Аннотации</translation>
    </message>
    <message>
        <source>Divisor</source>
        <translation>Делитель</translation>
    </message>
    <message>
        <source>GraphicDivisor</source>
        <translation>Делитель графика</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>Смещение</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>Defaults</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Create montage</source>
        <translation>Создать монтаж</translation>
    </message>
    <message>
        <source>Change montage name</source>
        <translation>Изменить название монтажа</translation>
    </message>
    <message>
        <source>Montage title</source>
        <translation>Название монтажа</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Создать</translation>
    </message>
    <message>
        <source>Title cannot be empty</source>
        <translation>Название не может быть пустым</translation>
    </message>
    <message>
        <source>Montage with this name already exists</source>
        <translation>Монтаж с таким названием уже существует</translation>
    </message>
    <message>
        <source>Montage</source>
        <translation>Монтаж</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Фильтры</translation>
    </message>
</context>
<context>
    <name>MontageListEditor</name>
    <message>
        <source>Save montage</source>
        <translation>Сохранить монтаж</translation>
    </message>
    <message>
        <source>New empty montage</source>
        <translation>Новый пустой монтаж</translation>
    </message>
    <message>
        <source>Clone current montage</source>
        <translation>Копировать текущий монтаж</translation>
    </message>
    <message>
        <source>Remove current montage</source>
        <translation>Удалить текущий монтаж</translation>
    </message>
    <message>
        <source>Montage removal</source>
        <translation>Удаление монтажа</translation>
    </message>
    <message>
        <source>Remove montage</source>
        <translation>Удалить монтаж</translation>
    </message>
    <message>
        <source>The montage could not be saved</source>
        <translation>Не удалось сохранить монтаж</translation>
    </message>
    <message>
        <source>The montage could not be removed</source>
        <translation>Не удалось удалить монтаж</translation>
    </message>
</context>
<context>
    <name>PageAbout</name>
    <message>
        <source>ООО «Стелмаркин»</source>
        <translation>ООО «Стелмаркин»</translation>
    </message>
    <message>
        <source>Мирон Тальвег</source>
        <translation>Мирон Тальвег</translation>
    </message>
    <message>
        <source>Ксения Оборина</source>
        <translation>Ксения Оборина</translation>
    </message>
    <message>
        <source>Лев Стрижов</source>
        <translation>Лев Стрижов</translation>
    </message>
    <message>
        <source>Дарья Веренеева</source>
        <translation>Дарья Веренеева</translation>
    </message>
</context>
<context>
    <name>PageDevice</name>
    <message>
        <source>DeviceSearch</source>
        <translation>Поиск устройств</translation>
    </message>
    <message>
        <source>Signals</source>
        <translation>Сигналы</translation>
    </message>
    <message>
        <source>The device %1 could not start: %2.</source>
        <translation>Устройство %1 не удалось запустить: %2.</translation>
    </message>
</context>
<context>
    <name>PlayerFileWarnings</name>
    <message>
        <source>The virtual EDF device cannot play the file</source>
        <translation>Виртуальное EDF-устройство не может воспроизвести файл</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Причина: %1</translation>
    </message>
</context>
<context>
    <name>PageKavrolinthViewRecord</name>
    <message>
        <source>Filtering the record: %p%</source>
        <translation>Фильтрация записи: %p%</translation>
    </message>
    <message>
        <source>(opening the record…)</source>
        <translation>(запись открывается…)</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Причина: %1</translation>
    </message>
    <message>
        <source>Пересчёт</source>
        <translation>Пересчёт</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source>Рассматриваемые RR-интервалы с</source>
        <translation>Рассматриваемые RR-интервалы с</translation>
    </message>
    <message>
        <source>Пересчитать</source>
        <translation>Пересчитать</translation>
    </message>
    <message>
        <source>Save changes</source>
        <translation>Сохранить изменения</translation>
    </message>
    <message>
        <source>Export to TDF</source>
        <translation>Экспорт в TDF</translation>
    </message>
    <message>
        <source>RR intervals to Excel</source>
        <translation>RR-интервалы в Excel</translation>
    </message>
    <message>
        <source>Signal to PDF</source>
        <translation>Сигнал в PDF</translation>
    </message>
    <message>
        <source>Отчёт в PDF</source>
        <translation>Отчёт в PDF</translation>
    </message>
    <message>
        <source>Все пики, расставленные вручную, будут потеряны.</source>
        <translation>Все пики, расставленные вручную, будут потеряны.</translation>
    </message>
    <message>
        <source>The record's segments will be lost: %1.</source>
        <translation>Отрезки записи будут потеряны: %1.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;</source>
        <translation>«%1»</translation>
    </message>
    <message>
        <source>Продолжить?</source>
        <translation>Продолжить?</translation>
    </message>
    <message>
        <source>Все пики, расставленные вручную, будут потеряны.&#xd;
Продолжить?</source>
        <translation>Все пики, расставленные вручную, будут потеряны.&#xd;
Продолжить?</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Длительность</translation>
    </message>
    <message>
        <source>second(s)</source>
        <translation>с</translation>
    </message>
    <message>
        <source>Open EDF or BDF file</source>
        <translation>Открыть файл EDF или BDF</translation>
    </message>
    <message>
        <source>EDF/BDF file</source>
        <translation>Файл EDF/BDF</translation>
    </message>
    <message>
        <source>Text Data File</source>
        <translation>Текстовый файл данных</translation>
    </message>
    <message>
        <source>Внимание!</source>
        <translation>Внимание!</translation>
    </message>
    <message>
        <source>Этот файл будет сконвертирован в EDF.&#xd;
Продолжить?</source>
        <translation>Этот файл будет сконвертирован в EDF.&#xd;
Продолжить?</translation>
    </message>
    <message>
        <source>Этот файл будет сконвертирован в EDF.</source>
        <translation>Этот файл будет сконвертирован в EDF.</translation>
    </message>
    <message>
        <source>Сохранение изменений</source>
        <translation>Сохранение изменений</translation>
    </message>
    <message>
        <source>Нажмите 'Сохранить', чтобы внести изменения в открытый файл
(все данные этого файла будут безвозратно перезаписаны)

Нажмите 'Сохранить как' для выбора нового имени файла</source>
        <translation>Нажмите 'Сохранить', чтобы внести изменения в открытый файл
(все данные этого файла будут безвозратно перезаписаны)

Нажмите 'Сохранить как' для выбора нового имени файла</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Ошибка сохранения</source>
        <translation>Ошибка сохранения</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Conversion error for file:</source>
        <translation>Ошибка преобразования файла:</translation>
    </message>
    <message>
        <source>Copy this file to the records directory?</source>
        <translation>Скопировать этот файл в папку записей?</translation>
    </message>
    <message>
        <source>Otherwise it will be viewed just this time</source>
        <translation>Иначе он будет открыт только в этот раз</translation>
    </message>
    <message>
        <source>File does not exist</source>
        <translation>Файл не существует</translation>
    </message>
    <message>
        <source>File could not be open</source>
        <translation>Не удалось открыть файл</translation>
    </message>
    <message>
        <source>R-peak detection: %p%</source>
        <translation>Поиск R-пиков: %p%</translation>
    </message>
    <message>
        <source>ch</source>
        <translation>к.</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Каналы</translation>
    </message>
    <message>
        <source>Sampling rate</source>
        <translation>Частота дискретизации</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Гц</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Фильтры</translation>
    </message>
    <message>
        <source>The file could not be copied to the records directory</source>
        <translation>Не удалось скопировать файл в папку записей</translation>
    </message>
    <message>
        <source>File already exists</source>
        <translation>Файл уже существует</translation>
    </message>
    <message>
        <source>No record is open</source>
        <translation>Нет открытой записи</translation>
    </message>
    <message>
        <source>The analysis could not be written beside the new record</source>
        <translation>Не удалось записать анализ рядом с новой записью</translation>
    </message>
    <message>
        <source>The file already exists and will be replaced:</source>
        <translation>Файл уже существует и будет заменён:</translation>
    </message>
    <message>
        <source>%1 holds no signal to analyse: it has no signal channels. Annotations in the file: %2.</source>
        <translation>%1 не содержит сигнала для анализа: в файле нет каналов сигнала. Аннотаций в файле: %2.</translation>
    </message>
    <message>
        <source>No R peaks were found in channel %1 of %2.</source>
        <translation>В канале %1 файла %2 не найдено ни одного R-пика.</translation>
    </message>
    <message>
        <source>The record &quot;%1&quot; no longer exists.</source>
        <translation>Записи «%1» больше не существует.</translation>
    </message>
    <message>
        <source>The record &quot;%1&quot; was replaced by another file.</source>
        <translation>Запись «%1» заменена другим файлом.</translation>
    </message>
    <message>
        <source>Only %1 R peaks were found in channel %2 of %3 in %4 s, fewer than one in ten seconds.</source>
        <translation>В канале %2 файла %3 найдено R-пиков: %1 за %4 с, меньше одного за десять секунд.</translation>
    </message>
    <message>
        <source>Under %1 choose the channel that holds the ECG in %2, or, for a weak signal, set a larger %3 and press %4.</source>
        <translation>В меню %1 укажите канал с ЭКГ в поле %2 или, если сигнал слабый, увеличьте %3 и нажмите %4.</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Экспортировано в %1</translation>
    </message>
    <message>
        <source>Exported to %1, which no program opened</source>
        <translation>Экспортировано в %1; ни одна программа его не открыла</translation>
    </message>
    <message>
        <source>it is being recorded; it can be opened when the recording stops</source>
        <translation>она сейчас записывается; её можно будет открыть, когда запись остановится</translation>
    </message>
    <message>
        <source>Copy to the records directory</source>
        <translation>Копирование в папку записей</translation>
    </message>
    <message>
        <source>Copying &quot;%1&quot;</source>
        <translation>Копирование «%1»</translation>
    </message>
    <message>
        <source>Saving &quot;%1&quot;</source>
        <translation>Сохранение «%1»</translation>
    </message>
    <message>
        <source>No file can be made beside &quot;%1&quot;</source>
        <translation>Рядом с «%1» нельзя создать файл</translation>
    </message>
    <message>
        <source>Cannot copy &quot;%1&quot; to &quot;%2&quot;: %3</source>
        <translation>Не удалось скопировать «%1» в «%2»: %3</translation>
    </message>
    <message>
        <source>Conversion to EDF</source>
        <translation>Преобразование в EDF</translation>
    </message>
    <message>
        <source>Converting &quot;%1&quot;</source>
        <translation>Преобразование «%1»</translation>
    </message>
</context>
<context>
    <name>RecordOpening</name>
    <message>
        <source>the file cannot be read</source>
        <translation>файл не читается</translation>
    </message>
    <message>
        <source>the file holds no complete data record</source>
        <translation>в файле нет ни одной полной записи данных</translation>
    </message>
</context>
<context>
    <name>RecordSegmentEdits</name>
    <message>
        <source>The segments of &quot;%1&quot; are not changed: it is being imported from a zip archive; wait until the import ends or cancel it.</source>
        <translation>Отрезки «%1» не изменены: запись сейчас импортируется из архива zip; дождитесь конца импорта или отмените его.</translation>
    </message>
    <message>
        <source>The segments of &quot;%1&quot; are not changed: it is being exported to a zip archive; wait until the export ends or cancel it.</source>
        <translation>Отрезки «%1» не изменены: запись сейчас экспортируется в архив zip; дождитесь конца экспорта или отмените его.</translation>
    </message>
    <message>
        <source>The segments of this record are not changed: its analysis file cannot be written</source>
        <translation>Отрезки этой записи не изменены: не удаётся записать файл её анализа</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Причина: %1</translation>
    </message>
    <message>
        <source>The segments of &quot;%1&quot; are not changed: it is being copied; wait until the copy ends or cancel it.</source>
        <translation>Отрезки «%1» не изменены: запись сейчас копируется; дождитесь конца копирования или отмените его.</translation>
    </message>
</context>
<context>
    <name>RecordSaveFailures</name>
    <message>
        <source>The changes to this record are not saved: its analysis file cannot be written</source>
        <translation>Изменения этой записи не сохранены: не удаётся записать файл её анализа</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Причина: %1</translation>
    </message>
    <message>
        <source>What is shown now is lost when the record is closed.</source>
        <translation>Показанное сейчас будет потеряно, когда запись закроется.</translation>
    </message>
</context>
<context>
    <name>RecordLabelsWidget</name>
    <message>
        <source>Available during record only</source>
        <translation>Доступно только во время записи</translation>
    </message>
</context>
<context>
    <name>SignalViewerWidget</name>
    <message>
        <source>Horizontal scale</source>
        <translation>Горизонтальный масштаб</translation>
    </message>
    <message>
        <source>Vertical scale</source>
        <translation>Вертикальный масштаб</translation>
    </message>
    <message>
        <source>Annotations</source>
        <translation>Аннотации</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Вид</translation>
    </message>
</context>
<context>
    <name>MontageTitleDialog</name>
    <message>
        <source>Title cannot hold \ / : * ? &quot; &lt; &gt; |, &quot;..&quot; or end with a dot</source>
        <translation>Название не может содержать \ / : * ? &quot; &lt; &gt; |, &quot;..&quot; или кончаться точкой</translation>
    </message>
</context>
<context>
    <name>ApplicationStartup</name>
    <message>
        <source>Waiting for %1 to close…</source>
        <translation>Ожидание закрытия %1…</translation>
    </message>
</context>
<context>
    <name>UserNotices</name>
    <message>
        <source>The settings file %1 could not be read completely; the values it lost were reset to their defaults. The damaged file is kept as %2.</source>
        <translation>Файл настроек %1 не удалось прочитать полностью; утраченные значения сброшены к значениям по умолчанию. Повреждённый файл сохранён как %2.</translation>
    </message>
    <message>
        <source>The settings file %1 could not be read (%2); nothing it holds is shown or used.</source>
        <translation>Файл настроек %1 не удалось прочитать (%2); ничего из него не показано и не использовано.</translation>
    </message>
    <message>
        <source>Settings and records cannot be saved: the folder %1 cannot be written. Changes will be lost when the program closes.</source>
        <translation>Настройки и записи не могут быть сохранены: в папку %1 нельзя записать. Изменения будут потеряны при закрытии программы.</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>папка</translation>
    </message>
    <message>
        <source>a special file (%1)</source>
        <translation>особый файл (%1)</translation>
    </message>
    <message>
        <source>The settings file %1 is %2, not a file: the settings start from their defaults and no change can be saved. Move it away and start the program again.</source>
        <translation>Файл настроек %1 — это %2, а не файл: используются значения по умолчанию, и изменения не могут быть сохранены. Переместите его и запустите программу снова.</translation>
    </message>
    <message>
        <source>Settings changes are not saved: the file %1 cannot be written (%2). They will be lost when the program closes.</source>
        <translation>Изменения настроек не сохраняются: файл %1 недоступен для записи (%2). Они будут потеряны при закрытии программы.</translation>
    </message>
</context>
<context>
    <name>UncleanExitCheck</name>
    <message>
        <source>The program did not close normally last time. These records could not be repaired and may not open:</source>
        <translation>В прошлый раз программа завершилась аварийно. Эти записи не удалось восстановить, они могут не открываться:</translation>
    </message>
    <message>
        <source>The file %1 cannot be written (%2). Should the program end unexpectedly during this run, its records are not checked and repaired at the next start.</source>
        <translation>Не удаётся записать файл %1 (%2). Если программа в этот раз завершится аварийно, при следующем запуске её записи не будут проверены и восстановлены.</translation>
    </message>
    <message>
        <source>The file %1 cannot be written (%2). Should the program end unexpectedly while it records, the next start cannot name the records it was writing.</source>
        <translation>Не удаётся записать файл %1 (%2). Если программа завершится аварийно во время записи, при следующем запуске нельзя будет назвать записи, которые она вела.</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>a folder</source>
        <translation>папка</translation>
    </message>
    <message>
        <source>a FIFO</source>
        <translation>именованный канал</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>устройство</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>сокет</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>не обычный файл</translation>
    </message>
</context>
<context>
    <name>FileUtilities</name>
    <message>
        <source>could not write all %1 bytes</source>
        <translation>не удалось записать все байты (%1)</translation>
    </message>
    <message>
        <source>the part written stays at the file&apos;s end: %1</source>
        <translation>записанная часть осталась в конце файла: %1</translation>
    </message>
</context>
<context>
    <name>ReplacingFile</name>
    <message>
        <source>%1 is %2, not a regular file</source>
        <translation>%1 — это %2, а не обычный файл</translation>
    </message>
</context>
<context>
    <name>SettingsTextScan</name>
    <message>
        <source>it declares a document type, which the program's settings files never hold</source>
        <translation>в нём объявлен тип документа, которого в файлах настроек программы не бывает</translation>
    </message>
</context>
<context>
    <name>AbstractMetaDescriptor</name>
    <message>
        <source>it holds markup that only a reading of the whole file understands (an unknown reference, a prefixed name, markup inside a subject or comment), and at %1 MB it is too long for one</source>
        <translation>в нём есть разметка, которую понимает только чтение всего файла (неизвестная ссылка, имя с префиксом, разметка внутри имени испытуемого или комментария), а при размере %1 МБ он для этого слишком велик</translation>
    </message>
</context>
<context>
    <name>VXSettings</name>
    <message>
        <source>the file could not be written</source>
        <translation>файл не удалось записать</translation>
    </message>
    <message>
        <source>it was not read completely and could not be set aside: %1</source>
        <translation>он был прочитан не полностью, и его не удалось отложить: %1</translation>
    </message>
</context>
<context>
    <name>EDFReader</name>
    <message>
        <source>file has already been opened</source>
        <translation>файл уже открыт</translation>
    </message>
    <message>
        <source>a read error occurred</source>
        <translation>произошла ошибка чтения</translation>
    </message>
    <message>
        <source>discontinuous records are not supported</source>
        <translation>прерывистые записи не поддерживаются</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>не файл</translation>
    </message>
    <message>
        <source>to many files opened</source>
        <translation>открыто слишком много файлов</translation>
    </message>
    <message>
        <source>the file is not EDF(+) or BDF(+) compliant</source>
        <translation>файл не соответствует формату EDF(+) или BDF(+)</translation>
    </message>
    <message>
        <source>can not open file, no such file or directory</source>
        <translation>не удаётся открыть файл: нет такого файла или папки</translation>
    </message>
    <message>
        <source>malloc error</source>
        <translation>не хватает памяти</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>неизвестная ошибка</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>нет такого файла</translation>
    </message>
    <message>
        <source>can not open file: </source>
        <translation>не удаётся открыть файл: </translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Длительность</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Каналы</translation>
    </message>
    <message>
        <source>Sampling rate</source>
        <translation>Частота дискретизации</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Гц</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Испытуемый</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Время начала</translation>
    </message>
    <message>
        <source>it was cut short: it holds %1 of the %2 data records its header counts</source>
        <translation>он обрезан: в нём %1 из %2 блоков данных, указанных в заголовке</translation>
    </message>
</context>
<context>
    <name>EdfFileLayer</name>
    <message>
        <source>a folder</source>
        <translation>папка</translation>
    </message>
    <message>
        <source>a device or other special file</source>
        <translation>устройство или другой особый файл</translation>
    </message>
    <message>
        <source>a FIFO</source>
        <translation>именованный канал</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>устройство</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>сокет</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>не обычный файл</translation>
    </message>
    <message>
        <source>the file is shorter than its header: %1 bytes, where the header alone takes 256 or more</source>
        <translation>файл короче своего заголовка: %1 байт, тогда как один заголовок занимает 256 или больше</translation>
    </message>
    <message>
        <source>version: %1 after the byte 0xFF is not "BIOSEMI"</source>
        <translation>версия: %1 после байта 0xFF — не "BIOSEMI"</translation>
    </message>
    <message>
        <source>start date: %1 is not a date dd.mm.yy</source>
        <translation>дата начала: %1 — не дата вида дд.мм.гг</translation>
    </message>
    <message>
        <source>start time: %1 is not a time hh.mm.ss</source>
        <translation>время начала: %1 — не время вида чч.мм.сс</translation>
    </message>
    <message>
        <source>number of signals: %1 is not 1 to 640</source>
        <translation>число сигналов: %1 — не от 1 до 640</translation>
    </message>
    <message>
        <source>header size: %1 is not 256 x (signals + 1) = %2</source>
        <translation>размер заголовка: %1 — не 256 x (сигналы + 1) = %2</translation>
    </message>
    <message>
        <source>reserved field: %1 holds bytes outside printable ASCII</source>
        <translation>резервное поле: %1 содержит байты вне печатных символов ASCII</translation>
    </message>
    <message>
        <source>reserved field: %1 is neither EDF+C, EDF+D nor empty</source>
        <translation>резервное поле: %1 — не EDF+C, не EDF+D и не пустое</translation>
    </message>
    <message>
        <source>number of data records: %1 is neither 1 or more nor -1</source>
        <translation>число записей данных: %1 — не 1 или больше и не -1</translation>
    </message>
    <message>
        <source>duration of a data record: %1 is not a number of seconds</source>
        <translation>длительность записи данных: %1 — не число секунд</translation>
    </message>
    <message>
        <source>the file is shorter than its header: %1 of %2 bytes</source>
        <translation>файл короче своего заголовка: %1 из %2 байт</translation>
    </message>
    <message>
        <source>signal %1: label %2 holds bytes outside printable ASCII</source>
        <translation>сигнал %1: метка %2 содержит байты вне печатных символов ASCII</translation>
    </message>
    <message>
        <source>no signal is labelled "%1", which every %2 file has</source>
        <translation>нет сигнала с меткой "%1", который есть в каждом файле %2</translation>
    </message>
    <message>
        <source>duration of a data record: %1 is no time, and the file has ordinary signals</source>
        <translation>длительность записи данных: %1 — не время, а в файле есть обычные сигналы</translation>
    </message>
    <message>
        <source>signal %1 (%2): </source>
        <translation>сигнал %1 (%2): </translation>
    </message>
    <message>
        <source>transducer %1 holds bytes outside printable ASCII</source>
        <translation>датчик %1 содержит байты вне печатных символов ASCII</translation>
    </message>
    <message>
        <source>transducer %1 is not empty, as an annotation signal's must be</source>
        <translation>датчик %1 не пуст, а у сигнала аннотаций он должен быть пустым</translation>
    </message>
    <message>
        <source>physical minimum %1 is not a number</source>
        <translation>физический минимум %1 — не число</translation>
    </message>
    <message>
        <source>physical maximum %1 is not a number</source>
        <translation>физический максимум %1 — не число</translation>
    </message>
    <message>
        <source>physical maximum equals physical minimum (%1)</source>
        <translation>физический максимум равен физическому минимуму (%1)</translation>
    </message>
    <message>
        <source>physical minimum %1 is beyond the range of sample values</source>
        <translation>физический минимум %1 выходит за диапазон значений отсчётов</translation>
    </message>
    <message>
        <source>physical maximum %1 is beyond the range of sample values</source>
        <translation>физический максимум %1 выходит за диапазон значений отсчётов</translation>
    </message>
    <message>
        <source>digital minimum %1 is not an integer of %2 to %3</source>
        <translation>цифровой минимум %1 — не целое число от %2 до %3</translation>
    </message>
    <message>
        <source>digital maximum %1 is not an integer of %2 to %3</source>
        <translation>цифровой максимум %1 — не целое число от %2 до %3</translation>
    </message>
    <message>
        <source>digital range %1 to %2 is not the full range an annotation signal must have</source>
        <translation>цифровой диапазон от %1 до %2 — не полный диапазон, который должен быть у сигнала аннотаций</translation>
    </message>
    <message>
        <source>digital maximum %1 is not above digital minimum %2</source>
        <translation>цифровой максимум %1 не больше цифрового минимума %2</translation>
    </message>
    <message>
        <source>prefiltering %1 holds bytes outside printable ASCII</source>
        <translation>предфильтрация %1 содержит байты вне печатных символов ASCII</translation>
    </message>
    <message>
        <source>prefiltering %1 is not empty, as an annotation signal's must be</source>
        <translation>предфильтрация %1 не пуста, а у сигнала аннотаций она должна быть пустой</translation>
    </message>
    <message>
        <source>samples per data record %1 is not 1 or more</source>
        <translation>число отсчётов в записи данных %1 — не 1 или больше</translation>
    </message>
    <message>
        <source>reserved field %1 is not empty</source>
        <translation>резервное поле %1 не пусто</translation>
    </message>
    <message>
        <source>a data record grows beyond the %1 bytes allowed</source>
        <translation>запись данных превышает допустимые %1 байт</translation>
    </message>
    <message>
        <source>physical minimum %1 and maximum %2 give no usable scale for the digital range</source>
        <translation>физические минимум %1 и максимум %2 не дают пригодного масштаба для цифрового диапазона</translation>
    </message>
    <message>
        <source>patient field: %1 is not code, sex, birth date and name separated by spaces</source>
        <translation>поле пациента: %1 — не код, пол, дата рождения и имя через пробелы</translation>
    </message>
    <message>
        <source>recording field: %1 is not "Startdate", the start date, admin code, technician and equipment separated by spaces</source>
        <translation>поле записи: %1 — не "Startdate", дата начала, код, техник и оборудование через пробелы</translation>
    </message>
    <message>
        <source>the size of the file cannot be read</source>
        <translation>не удаётся узнать размер файла</translation>
    </message>
    <message>
        <source>data record %1, annotation signal %2: %3</source>
        <translation>запись данных %1, сигнал аннотаций %2: %3</translation>
    </message>
    <message>
        <source>not a list of time-stamped annotations</source>
        <translation>не список аннотаций с отметками времени</translation>
    </message>
    <message>
        <source>its last byte is not 0</source>
        <translation>его последний байт не 0</translation>
    </message>
    <message>
        <source>the first record starts 1 s or more after the file</source>
        <translation>первая запись начинается через 1 с или позже начала файла</translation>
    </message>
    <message>
        <source>the record does not start one record duration after the one before it</source>
        <translation>запись начинается не через длительность записи после предыдущей</translation>
    </message>
    <message>
        <source>the data records cannot be read</source>
        <translation>записи данных не удаётся прочитать</translation>
    </message>
    <message>
        <source>the file cannot be opened for writing: %1</source>
        <translation>файл не удаётся открыть для записи: %1</translation>
    </message>
    <message>
        <source>the file holds no complete data record</source>
        <translation>в файле нет ни одной полной записи данных</translation>
    </message>
    <message>
        <source>the file holds more data records than its header can count</source>
        <translation>в файле больше записей данных, чем может указать его заголовок</translation>
    </message>
    <message>
        <source>the file cannot be written: %1</source>
        <translation>файл не удаётся записать: %1</translation>
    </message>
</context>
<context>
    <name>EDFWriter</name>
    <message>
        <source>error %1</source>
        <translation>ошибка %1</translation>
    </message>
</context>
<context>
    <name>EdfRecordRepair</name>
    <message>
        <source>the file is open</source>
        <translation>файл открыт</translation>
    </message>
    <message>
        <source>the file cannot be opened for writing</source>
        <translation>файл не удаётся открыть для записи</translation>
    </message>
    <message>
        <source>error %1</source>
        <translation>ошибка %1</translation>
    </message>
</context>
<context>
    <name>EDFDataProvider</name>
    <message>
        <source>cannot write the filtered copy "%1"%2; the record is shown unfiltered</source>
        <translation>не удаётся записать отфильтрованную копию "%1"%2; запись показана без фильтров</translation>
    </message>
    <message>
        <source>the filtered copy of "%1" is still being written</source>
        <translation>отфильтрованная копия "%1" ещё записывается</translation>
    </message>
    <message>
        <source>no filtered copy of "%1" to save</source>
        <translation>нет отфильтрованной копии "%1" для сохранения</translation>
    </message>
    <message>
        <source>cannot save the filtered copy of "%1": "%2" already exists</source>
        <translation>не удаётся сохранить отфильтрованную копию "%1": "%2" уже существует</translation>
    </message>
    <message>
        <source>cannot save the filtered copy of "%1" (%2); the record is left as it was</source>
        <translation>не удаётся сохранить отфильтрованную копию "%1" (%2); запись оставлена без изменений</translation>
    </message>
    <message>
        <source>the filters of &quot;%1&quot; were changed while it was saved</source>
        <translation>фильтры «%1» были изменены во время сохранения</translation>
    </message>
    <message>
        <source>&quot;%1&quot; lies on another file system than the filtered copy of &quot;%2&quot;</source>
        <translation>«%1» находится в другой файловой системе, чем отфильтрованная копия «%2»</translation>
    </message>
</context>
<context>
    <name>FilteredCopy</name>
    <message>
        <source>cannot read "%1": %2</source>
        <translation>не удаётся прочитать "%1": %2</translation>
    </message>
    <message>
        <source>cannot write "%1"</source>
        <translation>не удаётся записать "%1"</translation>
    </message>
    <message>
        <source>cannot write "%1": %2</source>
        <translation>не удаётся записать "%1": %2</translation>
    </message>
    <message>
        <source>cannot filter "%1": it is not open</source>
        <translation>не удаётся отфильтровать "%1": файл не открыт</translation>
    </message>
    <message>
        <source>filter values of "%1" are not numbers</source>
        <translation>значения фильтров "%1" не являются числами</translation>
    </message>
    <message>
        <source>cannot filter "%1": sampling rate %2 Hz</source>
        <translation>не удаётся отфильтровать "%1": частота дискретизации %2 Гц</translation>
    </message>
    <message>
        <source>cannot filter "%1": its signals have different sampling rates</source>
        <translation>не удаётся отфильтровать "%1": у его сигналов разная частота дискретизации</translation>
    </message>
</context>
<context>
    <name>RecordFileSamples</name>
    <message>
        <source>the record is not open</source>
        <translation>запись не открыта</translation>
    </message>
    <message>
        <source>the file ends before its last data record</source>
        <translation>файл кончается раньше своей последней записи данных</translation>
    </message>
</context>
<context>
    <name>TDFConverter</name>
    <message>
        <source>cannot write &quot;%1&quot;</source>
        <translation>не удаётся записать «%1»</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already exists</source>
        <translation>«%1» уже существует</translation>
    </message>
    <message>
        <source>not a record with signals</source>
        <translation>это не запись с сигналами</translation>
    </message>
    <message>
        <source>sampling rate below 1 Hz</source>
        <translation>частота дискретизации ниже 1 Гц</translation>
    </message>
    <message>
        <source>less than one second of samples</source>
        <translation>отсчётов меньше чем на одну секунду</translation>
    </message>
    <message>
        <source>too many samples per second for a record</source>
        <translation>слишком много отсчётов в секунду для записи</translation>
    </message>
    <message>
        <source>cannot write beside &quot;%1&quot;</source>
        <translation>не удаётся записать рядом с «%1»</translation>
    </message>
</context>
<context>
    <name>TextDataReader</name>
    <message>
        <source>cannot read &quot;%1&quot;: %2</source>
        <translation>не удаётся прочитать «%1»: %2</translation>
    </message>
    <message>
        <source>it has no header and channel lines</source>
        <translation>в нём нет строки заголовка и строки каналов</translation>
    </message>
    <message>
        <source>its header gives no sampling frequency</source>
        <translation>в его заголовке не указана частота дискретизации</translation>
    </message>
    <message>
        <source>its header gives a negative number of rows</source>
        <translation>в его заголовке указано отрицательное число строк</translation>
    </message>
    <message>
        <source>it names no channels</source>
        <translation>в нём не назван ни один канал</translation>
    </message>
    <message>
        <source>a line is longer than %1 MB</source>
        <translation>строка длиннее %1 МБ</translation>
    </message>
</context>
</TS>
