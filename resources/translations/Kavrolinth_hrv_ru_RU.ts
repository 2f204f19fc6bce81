<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>ECGProcessingTemplate</name>
    <message>
        <source>Human</source>
        <translation>Человек</translation>
    </message>
    <message>
        <source>Rodent</source>
        <translation>Грызун</translation>
    </message>
</context>
<context>
    <name>DimensionRR</name>
    <message>
        <source>BPM</source>
        <translation>уд/мин</translation>
    </message>
    <message>
        <source>MS</source>
        <translation>мс</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Гц</translation>
    </message>
</context>
<context>
    <name>ExportListNameFormat</name>
    <message>
        <source>ExportList_Name_DateTime</source>
        <translation>Испытуемый|Дата</translation>
    </message>
    <message>
        <source>ExportList_DateTime</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>ExportList_Filename</source>
        <translation>Имя файла</translation>
    </message>
</context>
<context>
    <name>CalcType</name>
    <message>
        <source>HeartRate</source>
        <translation>ЧСС</translation>
    </message>
    <message>
        <source>VariableRange</source>
        <translation>ВР</translation>
    </message>
    <message>
        <source>TensionIndex</source>
        <translation>ИН</translation>
    </message>
    <message>
        <source>TensionIndexRodent</source>
        <translation>ИНгр</translation>
    </message>
    <message>
        <source>VegBalanceIndex</source>
        <translation>ИВР</translation>
    </message>
    <message>
        <source>VegRhythmIndex</source>
        <translation>ВПР</translation>
    </message>
    <message>
        <source>AdaptProcRegIndex</source>
        <translation>ПАПР</translation>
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
        <translation>Частота сердечных сокращений (уд/мин)</translation>
    </message>
    <message>
        <source>RRNNDescription</source>
        <translation>Средняя длительность RR-интервала (мс)</translation>
    </message>
    <message>
        <source>SDNNDescription</source>
        <translation>Стандартное отклонение нормальных RR-интервалов (мс)</translation>
    </message>
    <message>
        <source>RMSSDDescription</source>
        <translation>Квадратный корень из среднего квадрата разностей соседних RR-интервалов (мс)</translation>
    </message>
    <message>
        <source>pNN3Description</source>
        <translation>Доля RR-интервалов, отличающихся от предыдущего более чем на 3 мс (%)</translation>
    </message>
    <message>
        <source>pNN5Description</source>
        <translation>Доля RR-интервалов, отличающихся от предыдущего более чем на 5 мс (%)</translation>
    </message>
    <message>
        <source>pNN10Description</source>
        <translation>Доля RR-интервалов, отличающихся от предыдущего более чем на 10 мс (%)</translation>
    </message>
    <message>
        <source>CVDescription</source>
        <translation>Коэффициент вариации - нормированная оценка SDRR (%), CV = SDNN / RRNN * 100%</translation>
    </message>
    <message>
        <source>MoDescription</source>
        <translation>Мода - наиболее часто встречающееся значение RR-интервалов (мс)</translation>
    </message>
    <message>
        <source>AMoDescription</source>
        <translation>Амплитуда моды - число кардиоинтервалов, равных значению моды</translation>
    </message>
    <message>
        <source>MinDescription</source>
        <translation>Минимальное значение RR</translation>
    </message>
    <message>
        <source>MaxDescription</source>
        <translation>Максимальное значение RR</translation>
    </message>
    <message>
        <source>VariableRangeDescription</source>
        <translation>Вариационный размах - разность максимального и минимального значений RR-интервалов (мс)</translation>
    </message>
    <message>
        <source>TensionIndexDescription</source>
        <translation>Индекс напряжения, ИН=АМо/(2×ВР×Мо)</translation>
    </message>
    <message>
        <source>TensionIndexRodentDescription</source>
        <translation>Индекс напряжения [для грызунов], ИН=(АМо/(2×ВР×Мо))×(50/7,8)×1000</translation>
    </message>
    <message>
        <source>VegBalanceIndexDescription</source>
        <translation>Индекс вегетативного равновесия, ИВР = АМо/ВР</translation>
    </message>
    <message>
        <source>VegRhythmIndexDescription</source>
        <translation>Вегетативный показатель ритма, ВПР = 1/(Мо×ВР)</translation>
    </message>
    <message>
        <source>AdaptProcRegIndexDescription</source>
        <translation>Показатель адекватности процессов регуляции, ПАПР = АМо/Мо</translation>
    </message>
    <message>
        <source>TPDescription</source>
        <translation>Мощность спектра (мс²) в диапазоне частот</translation>
    </message>
    <message>
        <source>HFDescription</source>
        <translation>Мощность высокочастотной части спектра (мс²) в диапазоне</translation>
    </message>
    <message>
        <source>LFDescription</source>
        <translation>Мощность низкочастотной части спектра (мс²) в диапазоне</translation>
    </message>
    <message>
        <source>VLFDescription</source>
        <translation>Мощность очень низкочастотной части спектра (мс²) в диапазоне</translation>
    </message>
    <message>
        <source>HF_percentDescription</source>
        <translation>Доля высокочастотной части спектра (%)</translation>
    </message>
    <message>
        <source>LF_percentDescription</source>
        <translation>Доля низкочастотной части спектра (%)</translation>
    </message>
    <message>
        <source>VLF_percentDescription</source>
        <translation>Доля очень низкочастотной части спектра (%)</translation>
    </message>
    <message>
        <source>LFtoHFDescription</source>
        <translation>Индекс вагосимпатического взаимодействия</translation>
    </message>
    <message>
        <source>ICDescription</source>
        <translation>Индекс централизации, IC = (LF + HF) / VLF</translation>
    </message>
</context>
<context>
    <name>Generic</name>
    <message>
        <source>ms2</source>
        <translation>мс²</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Гц</translation>
    </message>
</context>
</TS>
