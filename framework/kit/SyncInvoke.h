#pragma once

#include <QVariant>

// A value paired with a flag.
struct SyncInvoke
{
    QVariant value;
    bool flag = false;
};
