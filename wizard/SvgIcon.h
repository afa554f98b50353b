#pragma once

#include <QIcon>
#include <QString>

namespace wizard {

// A window icon drawn from an SVG file (a resource path such as ":/icons/x.svg") at the
// sizes title bars, task bars and icon controls ask for. Drawn here rather than through
// Qt's SVG icon plugin, so the icon does not depend on a plugin being installed. A null
// icon when the file cannot be read. Needs the application object.
QIcon SvgIcon(const QString& path);

} // namespace wizard
