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
        <translation>bpm</translation>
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
</TS>
