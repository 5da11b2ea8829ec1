#pragma once
// The drop-down box: shows the chosen element of a list of row drawers in a one-row box with
// a down arrow; a tap opens a pop-up list (over a transparent box that catches taps outside)
// placed to stay between `miny` and `maxy`; choosing a row closes it, stores the choice and
// calls the callback.  At most one pop-up is open at a time, held in the three variables
// below (null while closed).  Main thread only; nothing is checked.
#include <optional>

#include "core/color.h"
#include "core/value.h"
#include "gui/widget.h"

namespace gui {

// The open pop-up: its catching box, its list and the gui holding them; all null when closed.
extern TablePtr glgui_dropdownbox_box;
extern TablePtr glgui_dropdownbox_list;
extern TablePtr glgui_dropdownbox_gui;

// lst: a list Value of row drawers (see gui/widgets/list.h); bordercolor: none leaves the
// pop-up list without a border colour.
TablePtr glgui_dropdownbox(Gui& g, core::Value x, core::Value y, core::Value w, core::Value h,
                           core::Value lst, core::PackedColor arrowcolor, core::PackedColor bgcolor,
                           std::optional<core::PackedColor> bordercolor);

void glgui_dropdownbox_draw(Gui& g, Widget& wgt);
bool glgui_dropdownbox_input(Gui& g, Widget& wgt, int type, double mx, double my);
// Closes the open pop-up without a choice; nothing when none is open.
void glgui_dropdown_box_remove_box();

}  // namespace gui
