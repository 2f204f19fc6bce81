<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Generic</name>
    <message>
        <source>1.Common</source>
        <translation>Общее</translation>
    </message>
    <message>
        <source>2.DataProcessing</source>
        <translation>Обработка данных</translation>
    </message>
    <message>
        <source>2.Devices</source>
        <translation>Устройства</translation>
    </message>
    <message>
        <source>3.UI</source>
        <translation>Пользовательский интерфейс</translation>
    </message>
    <message>
        <source>3.Export</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>StartDeviceSearchOnStartup</source>
        <translation>Начинать поиск устройства при запуске</translation>
    </message>
    <message>
        <source>AdvancedSettings</source>
        <translation>Расширенные настройки</translation>
    </message>
    <message>
        <source>HPF</source>
        <translation>ФВЧ</translation>
    </message>
    <message>
        <source>LPF</source>
        <translation>ФНЧ</translation>
    </message>
    <message>
        <source>BSF</source>
        <translation>ПФ</translation>
    </message>
    <message>
        <source>BSF2</source>
        <translation>ПФ2</translation>
    </message>
    <message>
        <source>UseFIRFilter</source>
        <translation>Использовать КИХ</translation>
    </message>
    <message>
        <source>HPFOrder</source>
        <translation>Порядок ФВЧ</translation>
    </message>
    <message>
        <source>LPFOrder</source>
        <translation>Порядок ФНЧ</translation>
    </message>
    <message>
        <source>HPFOrderFIR</source>
        <translation>Порядок ФВЧ</translation>
    </message>
    <message>
        <source>LPFOrderFIR</source>
        <translation>Порядок ФНЧ</translation>
    </message>
    <message>
        <source>FullScreen</source>
        <translation>Режим полного экрана</translation>
    </message>
    <message>
        <source>VisualYScale</source>
        <translation>Верт. масштаб сигнала</translation>
    </message>
    <message>
        <source>VisualXSeconds</source>
        <translation>Гор. масштаб сигнала</translation>
    </message>
    <message>
        <source>VisualYOfflineScaleuVPerMM</source>
        <translation>Верт. масштаб сигнала (для EDF)</translation>
    </message>
    <message>
        <source>VisualXOfflineMMPerSecond</source>
        <translation>Гор. масштаб сигнала (для EDF)</translation>
    </message>
    <message>
        <source>VisualAntialiasing</source>
        <translation>Пиксельное сглаживание</translation>
    </message>
    <message>
        <source>VisualRawGraphicMode</source>
        <translation>Без графической апроксимации</translation>
    </message>
    <message>
        <source>CheckForNewVersion</source>
        <translation>Проверять наличие новой версии</translation>
    </message>
    <message>
        <source>ForcedVersionCheck</source>
        <translation>Принудительное предложение обновления</translation>
    </message>
    <message>
        <source>DeviceDebug</source>
        <translation>Включить отладочные устройства</translation>
    </message>
    <message>
        <source>RecordRawEDFAlongside</source>
        <translation>Доп. запись сырых данных</translation>
    </message>
    <message>
        <source>RecordTDFAlongside</source>
        <translation>Доп. запись текстовых данных</translation>
    </message>
    <message>
        <source>TW2_Frequency</source>
        <translation>Tamsoly (TW2): частота дискретизации</translation>
    </message>
    <message>
        <source>EmgVira_Frequency</source>
        <translation>EMG-VIRA: частота дискретизации</translation>
    </message>
    <message>
        <source>EcgVira_Frequency</source>
        <translation>ECG-VIRA: частота дискретизации</translation>
    </message>
    <message>
        <source>UpdateServer</source>
        <translation>Сервер обновлений</translation>
    </message>
    <message>
        <source>Update server address; no update check while empty</source>
        <translation>Адрес сервера обновлений; пока он пуст, обновления не проверяются</translation>
    </message>
    <message>
        <source>High pass filter</source>
        <translation>Фильтр высоких частот</translation>
    </message>
    <message>
        <source>Low pass filter</source>
        <translation>Фильтр низких частот</translation>
    </message>
    <message>
        <source>Band stop filter</source>
        <translation>Режекторный фильтр</translation>
    </message>
    <message>
        <source>Secondary band stop filter</source>
        <translation>Второй режекторный фильтр</translation>
    </message>
    <message>
        <source>ColorTheme</source>
        <translation>Цветовая тема</translation>
    </message>
    <message>
        <source>ECGTemplate</source>
        <translation>Шаблон ЭКГ</translation>
    </message>
    <message>
        <source>ErasePatientNameAfterRecord</source>
        <translation>Стирать имя испытуемого после записи</translation>
    </message>
    <message>
        <source>ExportBehavior</source>
        <translation>При экспорте</translation>
    </message>
    <message>
        <source>ExportFormatListName</source>
        <translation>Формат названия листов XLSX</translation>
    </message>
    <message>
        <source>PulseRangeInterval</source>
        <translation>Интервал расчёта среднего ЧСС</translation>
    </message>
    <message>
        <source>DimensionRR</source>
        <translation>Размерность данных</translation>
    </message>
    <message>
        <source>AllowNonECGDevices</source>
        <translation>Отображать не ЭКГ устройства</translation>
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
        <translation>Очень низкочастотный диапазон</translation>
    </message>
    <message>
        <source>HumanLFDescription</source>
        <translation>Низкочастотный диапазон</translation>
    </message>
    <message>
        <source>HumanHFDescription</source>
        <translation>Высокочастотный диапазон</translation>
    </message>
    <message>
        <source>HumanUHFDescription</source>
        <translation>Очень высокочастотный диапазон</translation>
    </message>
    <message>
        <source>RodentVLFDescription</source>
        <translation>Очень низкочастотный диапазон</translation>
    </message>
    <message>
        <source>RodentLFDescription</source>
        <translation>Низкочастотный диапазон</translation>
    </message>
    <message>
        <source>RodentHFDescription</source>
        <translation>Высокочастотный диапазон</translation>
    </message>
    <message>
        <source>RodentUHFDescription</source>
        <translation>Очень высокочастотный диапазон</translation>
    </message>
    <message>
        <source>HumanTPDescription</source>
        <translation>Рассматриваемый диапазон частот спектра (для TP)</translation>
    </message>
    <message>
        <source>RodentTPDescription</source>
        <translation>Маскимальная частота спектра (для TP)</translation>
    </message>
    <message>
        <source>uV/mm</source>
        <translation>мкВ/мм</translation>
    </message>
    <message>
        <source>mm/s</source>
        <translation>мм/с</translation>
    </message>
    <message>
        <source>s</source>
        <translation>с</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>мс</translation>
    </message>
    <message>
        <source>PatientName</source>
        <translation>Испытуемый</translation>
    </message>
    <message>
        <source>PatientComment</source>
        <translation>Комментарий</translation>
    </message>
    <message>
        <source>ChannelIndex</source>
        <translation>Номер канала</translation>
    </message>
    <message>
        <source>RRDetector</source>
        <translation>Детектор RR</translation>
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
        <translation>Открыть файл</translation>
    </message>
    <message>
        <source>OnExport_OpenFolder</source>
        <translation>Открыть папку</translation>
    </message>
    <message>
        <source>OnExport_DoNothing</source>
        <translation>Ничего не делать</translation>
    </message>
</context>
<context>
    <name>RRAlgorithm</name>
    <message>
        <source>ECG</source>
        <translation>ЭКГ</translation>
    </message>
    <message>
        <source>PeakDetector</source>
        <translation>Детектор пиков</translation>
    </message>
</context>
<context>
    <name>Experiment</name>
    <message>
        <source>The R peaks of %1 could not be found: the record could not be read: %2</source>
        <translation>R-пики записи %1 не найдены: запись не удалось прочитать: %2</translation>
    </message>
    <message>
        <source>the record &quot;%1&quot; no longer exists</source>
        <translation>записи «%1» больше не существует</translation>
    </message>
    <message>
        <source>The record could not be filtered and is shown unfiltered:</source>
        <translation>Запись не удалось отфильтровать, она показана без фильтров:</translation>
    </message>
    <message>
        <source>high-pass filter %1 Hz</source>
        <translation>фильтр верхних частот %1 Гц</translation>
    </message>
    <message>
        <source>low-pass filter %1 Hz</source>
        <translation>фильтр нижних частот %1 Гц</translation>
    </message>
    <message>
        <source>band-stop filter %1 Hz</source>
        <translation>режекторный фильтр %1 Гц</translation>
    </message>
    <message>
        <source>A filter acts only below half the sampling rate (%1 Hz of %2 Hz); these are not applied:</source>
        <translation>Фильтр действует только ниже половины частоты дискретизации (%1 Гц из %2 Гц); эти фильтры не применены:</translation>
    </message>
    <message>
        <source>Отрезок</source>
        <translation>Отрезок</translation>
    </message>
    <message>
        <source>О</source>
        <translation>О</translation>
    </message>
    <message>
        <source>RR_TS</source>
        <translation>T, мс</translation>
    </message>
    <message>
        <source>RR_raw</source>
        <translation>RR, мс</translation>
    </message>
    <message>
        <source>params</source>
        <translation>Параметр</translation>
    </message>
    <message>
        <source>Deviation</source>
        <translation>Отклонение</translation>
    </message>
    <message>
        <source>values</source>
        <translation>значения</translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation>Спектр</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Частота</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>Значения</translation>
    </message>
    <message>
        <source>Intervallogramm</source>
        <translation>Интервалограмма</translation>
    </message>
</context>
<context>
    <name>RecordAnalysisOpening</name>
    <message>
        <source>the file cannot be read</source>
        <translation>файл не читается</translation>
    </message>
    <message>
        <source>the file no longer exists</source>
        <translation>файла больше не существует</translation>
    </message>
</context>
</TS>
