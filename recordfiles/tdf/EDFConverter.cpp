/*
 * Hands the parent to QObject, which deletes the converter with it.
 */
#include "EDFConverter.h"

EDFConverter::EDFConverter(QObject *parent) : QObject(parent) {}
