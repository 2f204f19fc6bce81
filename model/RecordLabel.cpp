/*
 * Builds a preset from its key and text, moving the text in.
 */
#include "RecordLabel.h"

#include <utility>

RecordLabel::RecordLabel(int key, QString text)
    : key(key)
    , text(std::move(text))
{
}
