/*
 * Answers message boxes from a queue and records their requests. exec records the request, takes
 * the oldest answer, reports a check box change and then returns a button index; show only records
 * and leaves the queue alone.
 */
#include "ScriptedMessageBoxes.h"

#include <QtGlobal>

ScriptedMessageBoxes::ScriptedMessageBoxes()
    : m_previous(MessageBoxes::install(this))
{
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    MessageBoxes::install(m_previous);
}

void ScriptedMessageBoxes::pressButton(int index, std::optional<bool> checkBox)
{
    m_answers.append(Answer{false, index, checkBox});
}

void ScriptedMessageBoxes::pressEscape(std::optional<bool> checkBox)
{
    m_answers.append(Answer{true, -1, checkBox});
}

void ScriptedMessageBoxes::show(const MessageBoxRequest &request)
{
    m_shown.append(request);
    m_lastWaited = false;
}

int ScriptedMessageBoxes::exec(const MessageBoxRequest &request)
{
    m_shown.append(request);
    m_lastWaited = true;
    const Answer answer = m_answers.isEmpty() ? Answer{} : m_answers.takeFirst();

    // The callback runs only when the scripted state differs from the starting one, just as a real
    // check box emits toggled only on a change.
    if (answer.checkBox && !request.checkBoxText.isEmpty()
        && *answer.checkBox != request.checkBoxChecked && request.checkBoxToggled) {
        request.checkBoxToggled(*answer.checkBox);
    }

    if (answer.escape)
        return request.escapeButton;
    // Like a click: only a button the box has can close it.
    if (answer.button < 0 || answer.button >= request.buttons.size()) {
        qWarning("ScriptedMessageBoxes: the box has no button %d; closed with Escape", answer.button);
        return request.escapeButton;
    }
    return answer.button;
}

MessageBoxRequest ScriptedMessageBoxes::last() const
{
    return m_shown.isEmpty() ? MessageBoxRequest() : m_shown.constLast();
}

void ScriptedMessageBoxes::clear()
{
    m_answers.clear();
    m_shown.clear();
    m_lastWaited = false;
}
