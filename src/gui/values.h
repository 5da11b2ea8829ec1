#pragma once
// Typed values for widget properties: fonts, pictures and colours stored in the property
// tables and read back without guessing.  Pure functions; main thread like the tables.  A
// value of another kind reads as absent (null / nullopt / the fallback).
#include <optional>

#include "assets/assets.h"
#include "core/color.h"
#include "core/value.h"
#include "gui/widget.h"

namespace gui {

// A font is stored by reference: the compiled-in tables live until exit.
core::Value font_value(const assets::FontTable& font);
const assets::FontTable* as_font(const core::Value& v);

// A picture is stored by value.
core::Value image_value(const glcore::ImageDescriptor& image);
std::optional<glcore::ImageDescriptor> as_image(const core::Value& v);

// A colour is an integer value (the packed form).
inline core::Value color_value(core::PackedColor c) {
  return core::Value(static_cast<std::int64_t>(c));
}
std::optional<core::PackedColor> as_color(const core::Value& v);

// Table readers of the same kinds.
const assets::FontTable* widget_font(const Table& t, Prop p);
std::optional<glcore::ImageDescriptor> widget_image(const Table& t, Prop p);
core::PackedColor widget_color(const Table& t, Prop p, core::PackedColor fallback);

}  // namespace gui
