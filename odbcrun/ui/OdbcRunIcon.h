#pragma once

#include <QIcon>

// odbcrun's icon: a database drum with data going in, in odbcrun's blue. Needs the
// application object.
QIcon OdbcRunIcon();
