#include "odbcrun/ui/OdbcRunIcon.h"

#include "wizard/SvgIcon.h"

QIcon OdbcRunIcon() {
    return SvgIcon(QStringLiteral(":/icons/odbcrun.svg"));
}
