#pragma once

#include "ImageHolder.h"

// An image holder that tells how many connections follow its picture, so a
// test sees when a viewer starts and stops following it.
class WatchedImageHolder : public ImageHolder
{
public:
    using ImageHolder::ImageHolder;

    int followers() const { return receivers(SIGNAL(imageChanged())); }
};
