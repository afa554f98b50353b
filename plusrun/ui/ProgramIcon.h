#pragma once

#include <QIcon>

// plusrun's icon: a database drum with an arrow into it, drawn at the sizes a window
// and its icon controls ask for. Needs the application object.
QIcon ProgramIcon();
