#pragma once

#include "wizard/FileDialogService.h"

namespace wizard {

// File dialogs as QFileDialog shows them.
class QtFileDialogService : public FileDialogService {
public:
    std::optional<QString> Run(const FileDialogSpec& dialog) override;
};

} // namespace wizard
