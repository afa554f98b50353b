#pragma once

#include <span>

namespace wizard {

// A dialog template: the table of controls a dialog is built from, positions in dialog
// units, as the dialog's resource would hold it. Code and tests address the controls by id.

enum class ControlKind {
    Label,         // static text; wraps like a Windows static
    Frame,         // an empty frame; hosts use a hidden one to mark where pages go
    Icon,          // shows the dialog's window icon
    PushButton,    // QPushButton
    RadioButton,   // automatic radio button; one group per parent
    CheckBox,      // automatic check box
    Edit,          // one-line edit field
    EditMultiLine, // several lines, Enter makes a new line, scrolls both ways
    ComboBox,      // editable field with a drop-down list
    DropList,      // drop-down list only, no typing
    ListView,      // report view: rows of columns (QTreeWidget)
    ProgressBar,   // range 0 to 100
    SpinBox,       // a whole number with up and down arrows (QSpinBox), range 1 to 99
};

// Style flags of a control, or'ed together.
enum ControlStyle : unsigned {
    CS_NONE = 0,
    CS_HIDDEN = 1u << 0,   // created invisible
    CS_DISABLED = 1u << 1, // created disabled
    CS_RIGHT = 1u << 2,    // right-aligned text
    CS_SUNKEN = 1u << 3,   // static with a sunken edge
    CS_PASSWORD = 1u << 4, // edit field that hides what is typed
    CS_SORTED = 1u << 5,   // combo list kept in alphabetical order
    CS_DEFAULT = 1u << 6,  // the default push button
};

// Ids of controls that code never addresses.
inline constexpr int IDC_STATIC = -1;

struct ControlSpec {
    int id;
    ControlKind kind;
    const char* text; // UTF-8
    int x, y, w, h;   // dialog units
    unsigned style = CS_NONE;
};

// Style flags of the dialog itself.
enum DialogStyle : unsigned {
    DS_NONE = 0,
    DS_NOSYSMENU = 1u << 0, // caption bar without a close box
};

struct DialogTemplate {
    unsigned id;
    int cx, cy; // size in dialog units
    const char* fontFamily;
    int fontPointSize;
    const char* caption; // UTF-8; empty for pages and for captions set at run time
    std::span<const ControlSpec> controls; // in tab order
    unsigned style = DS_NONE;
};

// The process's templates, found by id as a program's resources are. Each dialog class
// adds its own template before it is created; adding an id again replaces the template.
void AddDialogTemplate(const DialogTemplate& dialogTemplate);
const DialogTemplate* FindDialogTemplate(unsigned id);

} // namespace wizard
