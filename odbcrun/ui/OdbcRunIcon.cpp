/*
 * Loads the icon from an SVG in the program's Qt resources.
 */
#include "odbcrun/ui/OdbcRunIcon.h"

#include "wizard/SvgIcon.h"

namespace odbcrun {

QIcon OdbcRunIcon() {
    return wizard::SvgIcon(QStringLiteral(":/icons/odbcrun.svg"));
}

} // namespace odbcrun
