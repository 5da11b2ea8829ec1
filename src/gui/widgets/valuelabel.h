#pragma once
// Value labels: an icon and a value text anchored on one point, display only (no input
// handle).  The horizontal one puts the text left of the anchor and the icon right of it; the
// vertical one stacks text over icon in a 200-unit column left of the anchor.  Main thread
// only; nothing is checked.
#include <optional>

#include "gui/text.h"
#include "gui/widget.h"

namespace gui {

namespace prop {
Prop titlecolor();
}  // namespace prop

// img may be absent (no icon; the row then takes the font's height).
TablePtr glgui_valuelabel(Gui& gui, const core::Value& x, const core::Value& y,
                          const std::optional<ImageDescriptor>& img, const FontTable& fnt,
                          const core::Value& color,
                          const core::Value& bgcolor = core::Value(false));
TablePtr glgui_verticalvaluelabel(Gui& gui, const core::Value& x, const core::Value& y,
                                  const ImageDescriptor& img, const FontTable& fnt,
                                  const core::Value& color);

void glgui_valuelabel_draw(Gui& gui, Widget& widget);
void glgui_verticalvaluelabel_draw(Gui& gui, Widget& widget);

}  // namespace gui
