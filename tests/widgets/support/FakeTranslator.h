#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QTranslator>

// A translation catalogue held in memory: (context, source) -> text.
// Installed on the application for its lifetime.
class FakeTranslator : public QTranslator
{
    Q_OBJECT
public:
    explicit FakeTranslator(QHash<QPair<QString, QString>, QString> texts);
    ~FakeTranslator() override;

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;

private:
    QHash<QPair<QString, QString>, QString> texts;
};
