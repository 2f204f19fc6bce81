#pragma once

#include <QJsonObject>
#include <QString>

namespace xlsxtest {

// What an independent reader (openpyxl, run as /usr/bin/python3
// xlsxcheck/xlsxdump.py) finds in the workbook: {"sheets": [{"name",
// "cells": {"A1": {"type", "value", "format"}}, "widths": {"A": w},
// "charts": [...]}], "active": index}. False, with the reader's message, when it cannot load
// the file.
bool readBack(const QString &path, QJsonObject *workbook, QString *error);

// Whether that reader can run here (python3 with openpyxl); tests skip without.
bool readerAvailable();

// The cells object of sheet `index`; empty when there is no such sheet.
QJsonObject cellsOf(const QJsonObject &workbook, int index);

} // namespace xlsxtest
