#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace xlsxtest {

// What an independent reader (openpyxl, run as /usr/bin/python3
// xlsxcheck/xlsxdump.py) finds in the workbook: {"sheets": [{"name",
// "cells": {"A1": {"type", "value", "format"}}, "widths": {"A": w},
// "charts": [...]}], "active": index}. False, with the reader's message, when it cannot load
// the file.
bool readBack(const QString &path, QJsonObject *workbook, QString *error);

// Runs an independent reader, a Python program (/usr/bin/python3 script
// arguments), and takes the JSON it prints. False, with its message, when it
// fails or prints no JSON.
bool runReader(const QString &script, const QStringList &arguments, QJsonDocument *document, QString *error);

// Whether that reader can run here (python3 with openpyxl); tests skip without.
bool readerAvailable();

// The cells object of sheet `index`; empty when there is no such sheet.
QJsonObject cellsOf(const QJsonObject &workbook, int index);

} // namespace xlsxtest
