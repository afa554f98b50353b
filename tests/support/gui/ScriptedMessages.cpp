/*
 * Registers itself as the message service for as long as it lives. Show records each box and takes
 * the next responder while holding the mutex, and Answer wraps a fixed answer in a responder.
 * Boxes and Texts return copies, so callers read them without holding the lock.
 */
#include "tests/support/gui/ScriptedMessages.h"

#include "wizard/TemplateDialog.h"

#include <QStringList>

using namespace wizard;

namespace {

// 0 stands for no default; in that case a YesNo box gets IDYES and every other box gets IDOK.
int DefaultAnswer(const ScriptedMessages::Box& box) {
    if (box.defaultAnswer != 0)
        return box.defaultAnswer;
    return box.buttons == MessageButtons::YesNo ? IDYES : IDOK;
}

} // namespace

ScriptedMessages::ScriptedMessages() {
    SetMessageService(this);
}

ScriptedMessages::~ScriptedMessages() {
    SetMessageService(nullptr);
}

void ScriptedMessages::Answer(int answer) {
    Respond([answer](const Box&) { return answer; });
}

void ScriptedMessages::Respond(Responder responder) {
    std::lock_guard lock(m_mutex);
    m_script.push_back(std::move(responder));
}

std::vector<ScriptedMessages::Box> ScriptedMessages::Boxes() const {
    std::lock_guard lock(m_mutex);
    return m_boxes;
}

QStringList ScriptedMessages::Texts() const {
    std::lock_guard lock(m_mutex);
    QStringList texts;
    for (const Box& box : m_boxes)
        texts << box.text;
    return texts;
}

// Drops the recorded boxes and also any answers that were never used.
void ScriptedMessages::Clear() {
    std::lock_guard lock(m_mutex);
    m_boxes.clear();
    m_script.clear();
}

int ScriptedMessages::Show(const MessageBoxSpec& spec) {
    // The responder is given this copy of the spec, made before the lock is taken.
    const Box box{spec.owner, spec.text, spec.caption, spec.icon, spec.buttons, spec.defaultAnswer};
    Responder responder;
    {
        std::lock_guard lock(m_mutex);
        m_boxes.push_back(box);
        // With the script empty, no responder is set and the box gets its default answer.
        if (!m_script.empty()) {
            responder = std::move(m_script.front());
            m_script.pop_front();
        }
    }
    // The responder runs unlocked: it may act on the wizard, which may show boxes itself.
    return responder ? responder(box) : DefaultAnswer(box);
}
