#pragma once

#include <QIcon>

namespace plusrun {

// plusrun's icon: a database drum with data going in, in plusrun's red. Needs the
// application object.
QIcon ProgramIcon();

} // namespace plusrun
