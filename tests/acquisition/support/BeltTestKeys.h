#pragma once

#include "QuillotarDevice.h"

#include <QByteArray>

// Made-up device keys and initialisation vector the tests sign belt packets
// with; the family's real ones never enter the repository.
inline QuillotarDevice::SigningKeys beltTestKeys()
{
    return {QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"),
            QByteArray::fromHex("f0e0d0c0b0a090807060504030201000"),
            QByteArray::fromHex("11111111222222223333333344444444")};
}
