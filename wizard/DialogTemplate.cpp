#include "wizard/DialogTemplate.h"

#include <map>

namespace wizard {

namespace {

// Templates are added and found on the user-interface thread only.
std::map<unsigned, const DialogTemplate*>& Templates() {
    static std::map<unsigned, const DialogTemplate*> templates;
    return templates;
}

} // namespace

void AddDialogTemplate(const DialogTemplate& dialogTemplate) {
    Templates()[dialogTemplate.id] = &dialogTemplate;
}

const DialogTemplate* FindDialogTemplate(unsigned id) {
    const auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : it->second;
}

} // namespace wizard
