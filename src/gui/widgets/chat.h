#pragma once
// The chat widget: a conversation as speech bubbles, newest at the bottom, right or left by
// party, with centred time stamps between messages far apart in time; drag to scroll, tap to
// select.  Main thread only.  Nothing is checked: the line height must be positive and every
// message a list (time, anything, text, side).
#include "assets/assets.h"
#include "core/value.h"
#include "gui/widget.h"

namespace gui {

// lst: the messages, newest first; cb: called after a tap selected a message.
TablePtr glgui_chat(Gui& g, core::Value x, core::Value y, core::Value w, core::Value h, double dh,
                    core::Value lst, const assets::FontTable& fnt, core::Value cb);

// For each message of `list`, in order, its text wrapped to 80 % of the width: a list of
// lists of strings.
core::Value glgui_chat_split_allstrings(Gui& g, Widget& wgt);

void glgui_chat_draw(Gui& g, Widget& wgt);
bool glgui_chat_input(Gui& g, Widget& wgt, int type, double mx, double my);

}  // namespace gui
