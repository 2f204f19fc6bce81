#pragma once

#include "MessageBoxes.h"

#include <QList>

#include <optional>

// The message boxes of a test: every box is recorded and answered at once as
// the test scripted it, without showing anything. Constructing one installs
// it as MessageBoxes::current(); destroying it puts back what was installed
// before, so a test of any layer can write
//
//     ScriptedMessageBoxes boxes;
//     boxes.pressButton(0);          // the first button of the next box
//     ... code that asks ...
//     QCOMPARE(boxes.last().text, expected);
//
// A box without a scripted answer is closed with Escape.
class ScriptedMessageBoxes : public MessageBoxes
{
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;
    ScriptedMessageBoxes(const ScriptedMessageBoxes &) = delete;
    ScriptedMessageBoxes &operator=(const ScriptedMessageBoxes &) = delete;

    // Answers for the coming boxes, in order. With `checkBox` the box's check
    // box is first set to that state (when it has one).
    void pressButton(int index, std::optional<bool> checkBox = std::nullopt);
    void pressEscape(std::optional<bool> checkBox = std::nullopt);

    int exec(const MessageBoxRequest &request) override;
    // Recorded as shown, with no answer taken.
    void show(const MessageBoxRequest &request) override;

    // Every box shown since construction (or clear()), oldest first.
    const QList<MessageBoxRequest> &shown() const { return m_shown; }
    // The newest box; a default request when none was shown.
    MessageBoxRequest last() const;
    // Whether the newest box waited for its answer (exec) or not (show).
    bool lastWaited() const { return m_lastWaited; }
    // The answers not used yet.
    qsizetype pendingAnswers() const { return m_answers.size(); }
    void clear();

private:
    struct Answer
    {
        bool escape = true;
        int button = -1;
        std::optional<bool> checkBox;
    };

    QList<Answer> m_answers;
    QList<MessageBoxRequest> m_shown;
    MessageBoxes *m_previous = nullptr;
    bool m_lastWaited = false;
};
