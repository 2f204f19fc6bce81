#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QPushButton;

// A bar across the device page that tells what went wrong with the device or
// the record (a file that could not be written, a record that could not
// start, a device that could not stream) until the user closes it. It never
// waits for an answer: recording and the live view go on under it. The
// newest messages stay, the oldest go beyond MaxMessages.
//
// White on the accent colour in every theme. GUI thread only.
class DeviceNoticeBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr int MaxMessages = 5;

    explicit DeviceNoticeBar(QWidget *parent = nullptr);

    // Adds a line and shows the bar.
    void addMessage(const QString &text);
    // Forgets every line and hides the bar; the close button does the same.
    void clearMessages();
    // The lines shown, oldest first.
    QStringList messages() const { return m_messages; }

private:
    void applyTheme();

    QStringList m_messages;
    QLabel *m_text = nullptr;
    QPushButton *m_close = nullptr;
};
