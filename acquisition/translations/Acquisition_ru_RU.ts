<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Generic</name>
    <message>
        <source>6.VirtualDevices</source>
        <translation>Виртуальные устройства</translation>
    </message>
    <message>
        <source>SignalType</source>
        <translation>Тип сигнала генератора</translation>
    </message>
    <message>
        <source>GeneratorECGbpm</source>
        <translation>Частота пульса</translation>
    </message>
    <message>
        <source>GeneratorECGHRV</source>
        <translation>ВСР</translation>
    </message>
    <message>
        <source>GeneratorSamplingRate</source>
        <translation>Частота дискретизации генератора</translation>
    </message>
    <message>
        <source>GeneratorBaseFrequency</source>
        <translation>Несущая частота генератора</translation>
    </message>
    <message>
        <source>GeneratorSecondFrequency</source>
        <translation>Вторичная частота генератора</translation>
    </message>
    <message>
        <source>GeneratorAmplitude</source>
        <translation>Амплитуда сигнала генератора</translation>
    </message>
    <message>
        <source>GeneratorFrequencyIncrement</source>
        <translation>Инкремент частоты генератора</translation>
    </message>
    <message>
        <source>WhiteNoiseAmplitude</source>
        <translation>Амплитуда белого шума</translation>
    </message>
    <message>
        <source>GeneratorChannelNames</source>
        <translation>Названия каналов генератора</translation>
    </message>
    <message>
        <source>EDFPath</source>
        <translation>Файл виртуального EDF-устройства</translation>
    </message>
    <message>
        <source>bpm</source>
        <translation>уд/мин</translation>
    </message>
    <message>
        <source>Automontage</source>
        <translation>Автомонтаж</translation>
    </message>
</context>
<context>
    <name>GeneratorType</name>
    <message>
        <source>Sine</source>
        <translation>Синус</translation>
    </message>
    <message>
        <source>Saw</source>
        <translation>Пила</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Шум</translation>
    </message>
    <message>
        <source>Meander</source>
        <translation>Меандр</translation>
    </message>
    <message>
        <source>DoubleSine</source>
        <translation>Сумма двух синусов</translation>
    </message>
    <message>
        <source>ModulatedSine</source>
        <translation>Модулированный синус</translation>
    </message>
    <message>
        <source>ECG</source>
        <translation>ЭКГ</translation>
    </message>
</context>
<context>
    <name>TW2_Frequency</name>
    <message>
        <source>TW2_Frequency_125Hz</source>
        <translation>125 Гц</translation>
    </message>
    <message>
        <source>TW2_Frequency_250Hz</source>
        <translation>250 Гц</translation>
    </message>
    <message>
        <source>TW2_Frequency_500Hz</source>
        <translation>500 Гц</translation>
    </message>
    <message>
        <source>TW2_Frequency_1000Hz</source>
        <translation>1000 Гц</translation>
    </message>
</context>
<context>
    <name>EmgVira_Frequency</name>
    <message>
        <source>EmgVira_Frequency_1000Hz</source>
        <translation>1000 Гц</translation>
    </message>
    <message>
        <source>EmgVira_Frequency_2000Hz</source>
        <translation>2000 Гц</translation>
    </message>
</context>
<context>
    <name>EcgVira_Frequency</name>
    <message>
        <source>EcgVira_Frequency_500Hz</source>
        <translation>500 Гц</translation>
    </message>
    <message>
        <source>EcgVira_Frequency_1000Hz</source>
        <translation>1000 Гц</translation>
    </message>
    <message>
        <source>EcgVira_Frequency_2000Hz</source>
        <translation>2000 Гц</translation>
    </message>
</context>
<context>
    <name>ExG_Accelerometer</name>
    <message>
        <source>ExG_Accelerometer_pm2</source>
        <translation>±2 g</translation>
    </message>
    <message>
        <source>ExG_Accelerometer_pm4</source>
        <translation>±4 g</translation>
    </message>
    <message>
        <source>ExG_Accelerometer_pm8</source>
        <translation>±8 g</translation>
    </message>
    <message>
        <source>ExG_Accelerometer_pm16</source>
        <translation>±16 g</translation>
    </message>
</context>
<context>
    <name>ExG_Gyro</name>
    <message>
        <source>ExG_Gyro_pm125</source>
        <translation>±125 °/с</translation>
    </message>
    <message>
        <source>ExG_Gyro_pm250</source>
        <translation>±250 °/с</translation>
    </message>
    <message>
        <source>ExG_Gyro_pm500</source>
        <translation>±500 °/с</translation>
    </message>
    <message>
        <source>ExG_Gyro_pm1000</source>
        <translation>±1000 °/с</translation>
    </message>
    <message>
        <source>ExG_Gyro_pm2000</source>
        <translation>±2000 °/с</translation>
    </message>
</context>
<context>
    <name>VorbexRecorder</name>
    <message>
        <source>there is no channel to record</source>
        <translation>нет канала для записи</translation>
    </message>
    <message>
        <source>%1 channels are more than a record file holds (%2)</source>
        <translation>%1 каналов — больше, чем вмещает файл записи (%2)</translation>
    </message>
    <message>
        <source>the file cannot be created</source>
        <translation>файл не удаётся создать</translation>
    </message>
    <message>
        <source>the file does not take records of %1 s</source>
        <translation>файл не принимает блоки данных длительностью %1 с</translation>
    </message>
    <message>
        <source>no record holds a whole number of samples at %1 Hz</source>
        <translation>ни один блок данных не вмещает целое число отсчётов при %1 Гц</translation>
    </message>
</context>
<context>
    <name>VorbexCore</name>
    <message>
        <source>write failed</source>
        <translation>запись не удалась</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>нет такого файла</translation>
    </message>
    <message>
        <source>not a file: %1</source>
        <translation>это не файл: %1</translation>
    </message>
</context>
<context>
    <name>EDFVirtualDevice</name>
    <message>
        <source>it holds no signals</source>
        <translation>в нём нет сигналов</translation>
    </message>
    <message>
        <source>it was cut short before its first complete data record</source>
        <translation>он обрывается до первого полного блока данных</translation>
    </message>
    <message>
        <source>it holds no samples</source>
        <translation>в нём нет отсчётов</translation>
    </message>
    <message>
        <source>it gives no sampling rate</source>
        <translation>в нём не указана частота дискретизации</translation>
    </message>
    <message>
        <source>its signals have different sampling rates</source>
        <translation>у его сигналов разная частота дискретизации</translation>
    </message>
    <message>
        <source>signal %1 cannot be read from sample %2</source>
        <translation>сигнал %1 не удаётся прочитать с отсчёта %2</translation>
    </message>
    <message>
        <source>the file cannot be opened</source>
        <translation>файл не удаётся открыть</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>файл не удаётся прочитать</translation>
    </message>
    <message>
        <source>not a file: %1</source>
        <translation>это не файл: %1</translation>
    </message>
</context>
</TS>
