#pragma once

#include "wizard/DialogTemplate.h"

#include <QRect>

class QWidget;

namespace wizard {

class TemplateDialog;

// Makes the widget for one control of a template, a child of dialog. rect is where the
// template places it, in pixels; a kind whose widget has a size of its own changes it.
QWidget* MakeControl(TemplateDialog& dialog, const ControlSpec& spec, QRect& rect);

} // namespace wizard
