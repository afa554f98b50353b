#include "plusrun/ui/ProgramIcon.h"

#include "wizard/SvgIcon.h"

QIcon ProgramIcon() {
    return SvgIcon(QStringLiteral(":/icons/plusrun.svg"));
}
