<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Generic</name>
    <message>
        <source>6.VirtualDevices</source>
        <translation>Virtual devices</translation>
    </message>
    <message>
        <source>SignalType</source>
        <translation>Generator signal</translation>
    </message>
    <message>
        <source>GeneratorECGbpm</source>
        <translation>Heart rate</translation>
    </message>
    <message>
        <source>GeneratorECGHRV</source>
        <translation>HRV</translation>
    </message>
    <message>
        <source>GeneratorSamplingRate</source>
        <translation>Generator sampling rate</translation>
    </message>
    <message>
        <source>GeneratorBaseFrequency</source>
        <translation>Generator base frequency</translation>
    </message>
    <message>
        <source>GeneratorSecondFrequency</source>
        <translation>Generator secondary frequency</translation>
    </message>
    <message>
        <source>GeneratorAmplitude</source>
        <translation>Generator amplitude</translation>
    </message>
    <message>
        <source>GeneratorFrequencyIncrement</source>
        <translation>Generator frequency increment</translation>
    </message>
    <message>
        <source>WhiteNoiseAmplitude</source>
        <translation>White noise amplitude</translation>
    </message>
    <message>
        <source>GeneratorChannelNames</source>
        <translation>Generator channels</translation>
    </message>
    <message>
        <source>EDFPath</source>
        <translation>Virtual EDF device file</translation>
    </message>
    <message>
        <source>bpm</source>
        <translation>BPM</translation>
    </message>
    <message>
        <source>Automontage</source>
        <translation>Automontage</translation>
    </message>
</context>
<context>
    <name>GeneratorType</name>
    <message>
        <source>Sine</source>
        <translation>Sine</translation>
    </message>
    <message>
        <source>Saw</source>
        <translation>Saw</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Random</translation>
    </message>
    <message>
        <source>Meander</source>
        <translation>Meander</translation>
    </message>
    <message>
        <source>DoubleSine</source>
        <translation>Two sine waves sum</translation>
    </message>
    <message>
        <source>ModulatedSine</source>
        <translation>Modulated sine</translation>
    </message>
    <message>
        <source>ECG</source>
        <translation>ECG</translation>
    </message>
</context>
<context>
    <name>TW2_Frequency</name>
    <message>
        <source>TW2_Frequency_125Hz</source>
        <translation>125 Hz</translation>
    </message>
    <message>
        <source>TW2_Frequency_250Hz</source>
        <translation>250 Hz</translation>
    </message>
    <message>
        <source>TW2_Frequency_500Hz</source>
        <translation>500 Hz</translation>
    </message>
    <message>
        <source>TW2_Frequency_1000Hz</source>
        <translation>1000 Hz</translation>
    </message>
</context>
<context>
    <name>EmgVira_Frequency</name>
    <message>
        <source>EmgVira_Frequency_1000Hz</source>
        <translation>1000 Hz</translation>
    </message>
    <message>
        <source>EmgVira_Frequency_2000Hz</source>
        <translation>2000 Hz</translation>
    </message>
</context>
<context>
    <name>EcgVira_Frequency</name>
    <message>
        <source>EcgVira_Frequency_500Hz</source>
        <translation>500 Hz</translation>
    </message>
    <message>
        <source>EcgVira_Frequency_1000Hz</source>
        <translation>1000 Hz</translation>
    </message>
    <message>
        <source>EcgVira_Frequency_2000Hz</source>
        <translation>2000 Hz</translation>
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
        <translation>±125 °/s</translation>
    </message>
    <message>
        <source>ExG_Gyro_pm250</source>
        <translation>±250 °/s</translation>
    </message>
    <message>
        <source>ExG_Gyro_pm500</source>
        <translation>±500 °/s</translation>
    </message>
    <message>
        <source>ExG_Gyro_pm1000</source>
        <translation>±1000 °/s</translation>
    </message>
    <message>
        <source>ExG_Gyro_pm2000</source>
        <translation>±2000 °/s</translation>
    </message>
</context>
<context>
    <name>VorbexRecorder</name>
    <message>
        <source>there is no channel to record</source>
        <translation>there is no channel to record</translation>
    </message>
    <message>
        <source>%1 channels are more than a record file holds (%2)</source>
        <translation>%1 channels are more than a record file holds (%2)</translation>
    </message>
    <message>
        <source>the file cannot be created</source>
        <translation>the file cannot be created</translation>
    </message>
    <message>
        <source>the file does not take records of %1 s</source>
        <translation>the file does not take records of %1 s</translation>
    </message>
    <message>
        <source>no record holds a whole number of samples at %1 Hz</source>
        <translation>no record holds a whole number of samples at %1 Hz</translation>
    </message>
</context>
<context>
    <name>VorbexCore</name>
    <message>
        <source>write failed</source>
        <translation>write failed</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>not a file: %1</source>
        <translation>not a file: %1</translation>
    </message>
</context>
<context>
    <name>EDFVirtualDevice</name>
    <message>
        <source>it holds no signals</source>
        <translation>it holds no signals</translation>
    </message>
    <message>
        <source>it was cut short before its first complete data record</source>
        <translation>it was cut short before its first complete data record</translation>
    </message>
    <message>
        <source>it holds no samples</source>
        <translation>it holds no samples</translation>
    </message>
    <message>
        <source>it gives no sampling rate</source>
        <translation>it gives no sampling rate</translation>
    </message>
    <message>
        <source>its signals have different sampling rates</source>
        <translation>its signals have different sampling rates</translation>
    </message>
    <message>
        <source>signal %1 cannot be read from sample %2</source>
        <translation>signal %1 cannot be read from sample %2</translation>
    </message>
    <message>
        <source>the file cannot be opened</source>
        <translation>the file cannot be opened</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>not a file: %1</source>
        <translation>not a file: %1</translation>
    </message>
</context>
</TS>
