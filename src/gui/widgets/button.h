#pragma once
// The push button and, with a list of labels or pictures, the segmented toggle (one segment
// selected, or a list of selected segments).  Content is a picture, a one-line label, a label
// wrapped into lines, or a label with an icon beside, above or below it.  Main thread only;
// nothing is checked (an empty `image`, short colour or icon lists are the caller's error).
// The callback is an input handle (gui widget type x y): wrap it with input_handle() or pass a
// core procedure; any other value means none.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/color.h"
#include "glcore/texture.h"
#include "gui/text.h"
#include "gui/widget.h"

namespace gui {

// A picture button.
TablePtr glgui_button(Gui& gui, double x, double y, double w, double h,
                      const glcore::ImageDescriptor& image, core::Value callback);
// A toggle of pictures, one segment each.
TablePtr glgui_button(Gui& gui, double x, double y, double w, double h,
                      const std::vector<glcore::ImageDescriptor>& images, core::Value callback);
// A text button; `icon` (an image_value, or for a toggle a list of them) stands by the label.
TablePtr glgui_button_string(Gui& gui, double x, double y, double w, double h, std::string_view str,
                             const FontTable& fnt, core::Value callback);
TablePtr glgui_button_string(Gui& gui, double x, double y, double w, double h, std::string_view str,
                             const FontTable& fnt, core::Value callback, core::Value icon);
// A toggle of labels, one segment per string (an empty list gives one empty label).
TablePtr glgui_button_string(Gui& gui, double x, double y, double w, double h,
                             const std::vector<std::string>& strs, const FontTable& fnt,
                             core::Value callback);
TablePtr glgui_button_string(Gui& gui, double x, double y, double w, double h,
                             const std::vector<std::string>& strs, const FontTable& fnt,
                             core::Value callback, core::Value icon);

// The same from a braced list of labels ({"a", "b"} would otherwise also read as a string).
TablePtr glgui_button_string(Gui& gui, double x, double y, double w, double h,
                             std::initializer_list<std::string_view> strs, const FontTable& fnt,
                             core::Value callback, core::Value icon = core::Value(false));

void glgui_button_draw(Gui& gui, Widget& widget);
// Answers whether (x, y) lies strictly inside the button, for every event.
bool glgui_button_input(Gui& gui, Widget& widget, int type, double x, double y);

// align 3 centred, 1 left, anything else right.
void glgui_button_aligned_label_draw(double x, double y, double w, double h, std::string_view label,
                                     const FontTable& font, core::PackedColor color, int align);
// The lines that fit h, centred as a block; the rest are dropped.
void glgui_button_draw_multiline_label(double x, double y, double w, double h,
                                       const std::vector<std::string>& strlist,
                                       const FontTable& font, core::PackedColor color, int align);

}  // namespace gui
