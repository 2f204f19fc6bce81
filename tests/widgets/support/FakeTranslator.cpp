/*
 * Answers translation requests from the hash while installed on the application; a pair it does
 * not hold gives a null string, which Qt takes as untranslated.
 */
#include "FakeTranslator.h"

#include <QCoreApplication>

FakeTranslator::FakeTranslator(QHash<QPair<QString, QString>, QString> texts)
    : texts(std::move(texts))
{
    QCoreApplication::installTranslator(this);
}

FakeTranslator::~FakeTranslator()
{
    QCoreApplication::removeTranslator(this);
}

QString FakeTranslator::translate(const char *context, const char *sourceText, const char *, int) const
{
    return texts.value({QString::fromUtf8(context), QString::fromUtf8(sourceText)});
}

bool FakeTranslator::isEmpty() const
{
    return texts.isEmpty();
}
