/*
 * Reports the same file system traits for every descriptor, and puts the previously installed
 * steps back when destroyed.
 */
#include "StickFileSteps.h"

StickFileSteps::StickFileSteps() : m_before(ZipFileSteps::install(this)) {}

StickFileSteps::~StickFileSteps()
{
    ZipFileSteps::install(m_before);
}

ZipFileSteps::FileSystem StickFileSteps::fileSystem(int)
{
    FileSystem stick;
    stick.ownersAndModes = false;
    stick.lastingNumbers = false;
    return stick;
}
