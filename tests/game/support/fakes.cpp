/*
 * Stands in for the game's random source, canvas and speaker, and keeps what was asked of them in
 * public members. Random draws take the front of a scripted queue and turn to a seeded stream once
 * it is empty. Canvas and speaker calls append one record each and draw or sound nothing, so a
 * test sets scripts and missing names beforehand and reads the records afterwards.
 */
#include "game/support/fakes.h"

#include <algorithm>

namespace game_testing {

double ScriptedRng::random_real() {
  ++reals_drawn;
  // Scripted values leave the seeded stream where it is: with two reals queued, the third draw
  // gets the value that stream would have given first.
  if (reals.empty()) return seeded_.random_real();
  const double r = reals.front();
  reals.pop_front();
  return r;
}

std::int64_t ScriptedRng::random_integer(std::int64_t n) {
  ++integers_drawn;
  integer_bounds.push_back(n);
  if (integers.empty()) return seeded_.random_integer(n);
  // The scripted value is returned as it stands, not reduced to n, so the test has to choose one
  // that fits the bound asked for.
  const std::int64_t r = integers.front();
  integers.pop_front();
  return r;
}

void RecordingCanvas::clear_frame() {
  DrawCall c;
  c.kind = DrawCall::Kind::clear;
  calls.push_back(c);
}
void RecordingCanvas::draw_texture(double x, double y, double w, double h, int texture, double u1,
                                   double v1, double u2, double v2, double angle,
                                   std::span<const std::uint32_t>) {
  // The values follow the field order of DrawCall, with empty text and colour 0 in the middle. The
  // vertex colours are not recorded, and the current colour stays as it was.
  DrawCall c{DrawCall::Kind::texture, x, y, w, h, texture, angle, {}, 0, u1, v1, u2, v2};
  calls.push_back(c);
}
void RecordingCanvas::renderstring(double x, double y, std::string_view text,
                                   const assets::FontTable&, core::PackedColor colour) {
  calls.push_back({DrawCall::Kind::renderstring, x, y, 0, 0, -1, 0, std::string(text), colour});
  // Text leaves its colour behind as the current one, unpacked from the lowest byte up: 0x80402010
  // becomes {16, 32, 64, 128}.
  rgba = {int(colour & 0xff), int((colour >> 8) & 0xff), int((colour >> 16) & 0xff),
          int((colour >> 24) & 0xff)};
}
void RecordingCanvas::draw_text_left(double x, double y, double w, double h, std::string_view text,
                                     const assets::FontTable&, core::PackedColor colour) {
  // The box is kept as passed, with no alignment worked out; the kind alone tells the three
  // aligned calls apart.
  calls.push_back({DrawCall::Kind::text_left, x, y, w, h, -1, 0, std::string(text), colour});
  rgba = {int(colour & 0xff), int((colour >> 8) & 0xff), int((colour >> 16) & 0xff),
          int((colour >> 24) & 0xff)};
}
void RecordingCanvas::draw_text_right(double x, double y, double w, double h, std::string_view text,
                                      const assets::FontTable&, core::PackedColor colour) {
  calls.push_back({DrawCall::Kind::text_right, x, y, w, h, -1, 0, std::string(text), colour});
  rgba = {int(colour & 0xff), int((colour >> 8) & 0xff), int((colour >> 16) & 0xff),
          int((colour >> 24) & 0xff)};
}
void RecordingCanvas::draw_text_center(double x, double y, double w, double h,
                                       std::string_view text, const assets::FontTable&,
                                       core::PackedColor colour) {
  calls.push_back({DrawCall::Kind::text_center, x, y, w, h, -1, 0, std::string(text), colour});
  rgba = {int(colour & 0xff), int((colour >> 8) & 0xff), int((colour >> 16) & 0xff),
          int((colour >> 24) & 0xff)};
}

std::optional<int> RecordingSound::load(std::string_view name) {
  // Recorded before the missing list is consulted, so a failed load still shows among the calls.
  calls.push_back({SoundCall::Kind::load, std::string(name), std::nullopt});
  if (std::find(missing.begin(), missing.end(), name) != missing.end()) return std::nullopt;
  names.emplace_back(name);
  // The size after the push is the id. Loading a, a missing b, then c gives 1, nothing and 2; a
  // name loaded twice gets two ids.
  return static_cast<int>(names.size());
}
void RecordingSound::play(std::optional<int> id) {
  calls.push_back({SoundCall::Kind::play, {}, id});
}
void RecordingSound::loop(std::optional<int> id) {
  calls.push_back({SoundCall::Kind::loop, {}, id});
}
void RecordingSound::stop_one(std::optional<int> id) {
  calls.push_back({SoundCall::Kind::stop, {}, id});
}
std::vector<std::string> RecordingSound::played() const {
  std::vector<std::string> out;
  // Plays without an id, or with one that was never handed out, are passed over. Ids index names,
  // so clearing the calls between steps is fine, but clearing names would break the lookup.
  for (const auto& c : calls)
    if ((c.kind == SoundCall::Kind::play || c.kind == SoundCall::Kind::loop) && c.id &&
        *c.id >= 1 && *c.id <= static_cast<int>(names.size()))
      out.push_back(names[static_cast<std::size_t>(*c.id - 1)]);
  return out;
}

}  // namespace game_testing
