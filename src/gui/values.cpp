/*
 * Packs fonts and images into core::Value so that widget tables can hold them, and reads them and
 * colours back. A missing property or a value of another type gives null, nullopt or the caller's
 * fallback.
 */
#include "gui/values.h"

namespace gui {

namespace {
// Holds only the address, so the font table must outlive every value made from it.
struct FontRef {
  const assets::FontTable* font;
};
}  // namespace

core::Value font_value(const assets::FontTable& font) {
  return core::Value::native(std::make_shared<FontRef>(FontRef{&font}));
}

const assets::FontTable* as_font(const core::Value& v) {
  auto ref = v.as_native<FontRef>();
  return ref ? ref->font : nullptr;
}

core::Value image_value(const glcore::ImageDescriptor& image) {
  // Unlike a font, the descriptor is copied, so later changes to the original do not show.
  return core::Value::native(std::make_shared<glcore::ImageDescriptor>(image));
}

std::optional<glcore::ImageDescriptor> as_image(const core::Value& v) {
  if (auto img = v.as_native<glcore::ImageDescriptor>()) return *img;
  return std::nullopt;
}

std::optional<core::PackedColor> as_color(const core::Value& v) {
  if (!v.is_integer()) return std::nullopt;
  return static_cast<core::PackedColor>(v.as_integer());
}

const assets::FontTable* widget_font(const Table& t, Prop p) {
  const core::Value* v = t.find(p);
  return v ? as_font(*v) : nullptr;
}

std::optional<glcore::ImageDescriptor> widget_image(const Table& t, Prop p) {
  const core::Value* v = t.find(p);
  return v ? as_image(*v) : std::nullopt;
}

core::PackedColor widget_color(const Table& t, Prop p, core::PackedColor fallback) {
  const core::Value* v = t.find(p);
  if (!v) return fallback;
  // The fallback also covers a property that is present but not an integer.
  return as_color(*v).value_or(fallback);
}

}  // namespace gui
