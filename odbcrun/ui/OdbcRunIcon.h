#pragma once

#include <QIcon>

namespace odbcrun {

// odbcrun's icon: a database drum with data going in, in odbcrun's blue. Needs the
// application object.
QIcon OdbcRunIcon();

} // namespace odbcrun
