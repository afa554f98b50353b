#pragma once

#include "wizard/MessageService.h"

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

using namespace wizard;

// A message service for tests: records every box and answers from a script. While it
// lives it is the service in use. A box with no scripted answer left gets its default
// answer (the default button, else the first one).
class ScriptedMessages : public MessageService {
public:
    struct Box {
        QWidget* owner;
        QString text;
        QString caption;
        MessageIcon icon;
        MessageButtons buttons;
        int defaultAnswer;
    };
    using Responder = std::function<int(const Box&)>;

    ScriptedMessages();
    ~ScriptedMessages() override;

    // The next box is answered with answer.
    void Answer(int answer);
    // The next box is answered by responder, which may act while the box is "open".
    void Respond(Responder responder);

    std::vector<Box> Boxes() const;
    QStringList Texts() const;
    void Clear();

    int Show(const MessageBoxSpec& box) override;

private:
    mutable std::mutex m_mutex;
    std::deque<Responder> m_script;
    std::vector<Box> m_boxes;
};
