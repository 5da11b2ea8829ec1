#pragma once
// Event, key and orientation codes shared by the host, the event loop, the GUI toolkit and the
// game.  Plain constants: any thread, no failure.  An event is three ints (type, x, y); pointer
// events carry application units with y counted upward from the bottom edge, key events carry
// the key code in x and 0 in y.

namespace core {

// Event types.
inline constexpr int EVENT_MOTION = 1;
inline constexpr int EVENT_KEYPRESS = 2;
inline constexpr int EVENT_KEYRELEASE = 3;
inline constexpr int EVENT_BUTTON1UP = 4;
inline constexpr int EVENT_BUTTON1DOWN = 5;
inline constexpr int EVENT_BUTTON2UP = 6;
inline constexpr int EVENT_BUTTON2DOWN = 7;
inline constexpr int EVENT_BUTTON3UP = 8;
inline constexpr int EVENT_BUTTON3DOWN = 9;
inline constexpr int EVENT_CLOSE = 14;
inline constexpr int EVENT_REDRAW = 15;
inline constexpr int EVENT_SUSPEND = 16;
inline constexpr int EVENT_RESUME = 17;
inline constexpr int EVENT_MULTITOUCH = 18;
inline constexpr int EVENT_IDLE = 19;
inline constexpr int EVENT_NOTIFICATION = 20;
inline constexpr int EVENT_BATTERY = 32;
inline constexpr int EVENT_ORIENTATION = 33;
inline constexpr int EVENT_DEBUG = 64;
inline constexpr int EVENT_INIT = 127;
inline constexpr int EVENT_TERMINATE = 128;

// Key codes (the x of key events).  Any other key is its Latin-1 code (32-126, 160-255), else 0.
inline constexpr int EVENT_KEYENTER = 1;
inline constexpr int EVENT_KEYTAB = 2;
inline constexpr int EVENT_KEYBACKSPACE = 3;
inline constexpr int EVENT_KEYRIGHT = 4;
inline constexpr int EVENT_KEYLEFT = 5;
inline constexpr int EVENT_KEYUP = 6;
inline constexpr int EVENT_KEYDOWN = 7;
inline constexpr int EVENT_KEYESCAPE = 8;
inline constexpr int EVENT_KEYMENU = 9;   // never produced by the X11 host
inline constexpr int EVENT_KEYBACK = 10;  // never produced by the X11 host
inline constexpr int EVENT_KEYDELETE = 11;
inline constexpr int EVENT_KEYHOME = 12;
inline constexpr int EVENT_KEYEND = 13;

// Screen orientations.
inline constexpr int GUI_PORTRAIT = 1;
inline constexpr int GUI_LANDSCAPE = 2;
inline constexpr int GUI_SEASCAPE = 3;
inline constexpr int GUI_UPSIDEDOWN = 4;

}  // namespace core
