/*
 * Builds the program's icon from an SVG in the Qt resources.
 */
#include "plusrun/ui/ProgramIcon.h"

#include "wizard/SvgIcon.h"

namespace plusrun {

QIcon ProgramIcon() {
    return wizard::SvgIcon(QStringLiteral(":/icons/plusrun.svg"));
}

} // namespace plusrun
