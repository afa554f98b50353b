#pragma once

#include "wizard/MessageService.h"

namespace wizard {

// Message boxes as QMessageBox shows them.
class QtMessageService : public MessageService {
public:
    int Show(const MessageBoxSpec& box) override;
};

} // namespace wizard
