/*
 * Builds the entities of a lore page, slides them in and out, and deletes them once they have left
 * the screen. Opening, closing and turning all work on one set, the entities tagged
 * t_part_of_lore_viewer: new ones are made at their resting place, shifted off screen at once,
 * then moved back by the opposite amount. The lore button's own meta data holds open or closed,
 * while lore_sliding, lore_opening and lore_turn_waiting in g.screens keep movements from
 * overlapping. lore_sliding therefore has to stay set until the clean-up has run. The lore-writing
 * part at the end replaces the resting page with text from a file, on a repeating timeout.
 */
#include "game/screens/lore_viewer.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "core/log.h"
#include "core/utf8string.h"
#include "game/board/movement.h"
#include "game/game.h"
#include "game/screens/controls.h"
#include "game/screens/screen_entities.h"
#include "game/world/body.h"
#include "game/world/positions.h"
#include "game/world/store.h"

namespace game {

namespace {

constexpr double slide_ms = 150.0;
// A page turn's clean-up waits this long after the slide.
constexpr double clean_up_delay_ms = 200.0;
// Text lines run from x = 10 to the page's right margin.
constexpr double page_text_width = 300.0;
// Lore-writing mode reads no more of a line than this (bytes) before cutting it to the page.
constexpr std::size_t max_line_bytes = 1024;

// The mark both delete functions test: a part made with it goes when its page goes, while the lore
// button carries persistent as true and stays.
MetaData ephemeral() {
  return MetaData{{MetaKey::persistent, false}};
}

Entity header(const std::string& text, double x, double y, double layer) {
  return ecs::entity({with(c_position, x, y),
                      with(c_sprite, Sprite(left_string_x(text, std::nullopt, std::nullopt,
                                                          assets::ascii_12_fnt, core::Black))),
                      with(c_transform, Transform(null_transform_x)), with(c_offset, layer),
                      with(c_meta_data, ephemeral()), with(t_part_of_lore_viewer)});
}

// Six empty lines push the message to the seventh, at y = 480 - 20 - 20 * 6 = 340. The list is
// built once and handed out by reference.
const std::vector<std::string>& missing_page_lines() {
  static const std::vector<std::string> lines{"", "", "", "", "", "", "<c>-= MISSING PAGE =-"};
  return lines;
}

// The headers and content of page p of book f.
std::vector<Entity> construct_page_entities(Game& g, lore::LoreData& ld, int f, int p) {
  // at() throws std::out_of_range for a bad book or page index instead of reading past the end.
  lore::LoreFragment& fragment = ld.fragments.at(static_cast<std::size_t>(f));
  lore::LorePage& page = fragment.pages.at(static_cast<std::size_t>(p));
  const int unread = lore::lore_fragment_unread_count(fragment);
  std::vector<Entity> out;
  out.push_back(header(unread == 0 ? "(All read)" : "(" + std::to_string(unread) + " unread)", 8.0,
                       444.0, 1500.0));
  out.push_back(
      header("Page " + std::to_string(p + 1) + "/" + std::to_string(fragment.pages.size()), 8.0,
             456.0, 1000.0));
  out.push_back(header("Book " + std::to_string(f + 1) + "/" + std::to_string(ld.fragments.size()),
                       8.0, 468.0, 1500.0));
  // A page shows its own content only when it is found and has a builder; otherwise the
  // placeholder stands in, under the same three headers.
  std::vector<Entity> content = page.found && page.entity_builder
                                    ? page.entity_builder()
                                    : lines_to_string_entities(g, missing_page_lines());
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

// Keeps d alive until it has ended.  A relative move is held by nothing once it has started
// (the glide inside it holds it weakly), so in a composition it would be dropped and never end.
DuremePtr kept(const DuremePtr& d) {
  on_end(d, [d] {});
  return d;
}

// The result is a separate vector, so callers can delete entities while they walk through it.
std::vector<Entity> parts_of_lore_viewer(Game& g) {
  return ecs::system_filter_entities(
      [](const Entity&, const PosRef&, const Transform&) { return true; },
      g.sys.parts_of_lore_viewer);
}

bool persistent_p(const Entity& e) {
  return get_meta_flag(e, MetaKey::persistent);
}

bool not_fixed_under_slide_p(const Entity& e) {
  return !get_meta_flag(e, MetaKey::fixed_under_slide);
}

void set_button_state(const Entity& button, Direction state) {
  if (ecs::entity_has_component_p(button, c_meta_data))
    set_meta_data(button, MetaKey::state, state);
}

// Empty both when no state is stored and when the stored value is not a Direction. An empty result
// equals neither up nor down, so a tap on such a button does nothing.
std::optional<Direction> button_state(const Entity& button) {
  const std::optional<MetaValue> v = get_meta_data(button, MetaKey::state);
  if (!v) return std::nullopt;
  if (const Direction* d = std::get_if<Direction>(&*v)) return *d;
  return std::nullopt;
}

// The longest start of line (whole characters) whose text fits the page's width.
std::string cut_to_page(const std::string& line) {
  // The "<c>" mark is never drawn, so it is left out of the measuring and put back on the cut
  // line.
  const bool centred = centered_line_p(line);
  const std::string body = centred ? line.substr(3) : line;
  if (text_width(body, assets::ascii_18_fnt) <= page_text_width) return line;
  // Byte offsets of the character boundaries; a longer start is never narrower.
  std::vector<std::size_t> ends;
  std::size_t at = 0;
  // Each entry is the byte length of a start of the text: for "aé" the offsets are 1 and 3, so a
  // cut can never fall inside the two bytes of é.
  for (const std::string& c : core::utf8string_to_list(body)) ends.push_back(at += c.size());
  // hi may begin at the full length because the early return above has ruled out that the whole
  // text fits. mid always lies strictly between lo and hi, hence mid >= 1 and ends[mid - 1] is
  // valid.
  std::size_t lo = 0, hi = ends.size();  // the first lo characters fit, hi do not
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (text_width(body.substr(0, ends[mid - 1]), assets::ascii_18_fnt) <= page_text_width)
      lo = mid;
    else
      hi = mid;
  }
  // lo stays 0 when not even the first character fits, and then no text is left.
  return (centred ? "<c>" : "") + body.substr(0, lo == 0 ? 0 : ends[lo - 1]);
}

}  // namespace

// ---- the collection -----------------------------------------------------------------------

void init_lore_data(Game& g) {
  ScreenState& s = g.screens;
  s.lore_data = lore::build_lore_data(
      g.stores, g.lore_db,
      {image_pages(g, {&assets::ostrel_help_page_01_img, &assets::ostrel_help_page_02_img,
                       &assets::ostrel_help_page_03_img, &assets::ostrel_help_page_04_img})});
  // Indexes count from zero, so this is the first page of the first book. It has to follow the
  // build, which replaces the whole collection.
  lore::mark_lore_viewed_at_x(s.lore_data, 0, 0);
  lore::mark_unfound_pages_found(g.stores, g.lore_db, s.lore_data, 0, 5);
}

int lore_data_fragment_count(Game& g) {
  return lore::lore_data_fragment_count(g.screens.lore_data);
}

bool mark_next_unfound_page_found(Game& g, int fragment) {
  return lore::mark_next_unfound_page_found(g.stores, g.lore_db, g.screens.lore_data, fragment);
}

void store_lore_indexes(Game& g) {
  lore::store_lore_indexes(g.stores, g.lore_db, g.screens.lore_data);
}

// The builder keeps only the picture's address, so the descriptor must outlive it; init_lore_data
// passes the assets' own descriptors. Each call of the builder spawns a new entity, since the one
// from an earlier visit was deleted when its page slid out.
lore::PageBuilder image_page(Game& g, const assets::ImageDescriptor& image) {
  const assets::ImageDescriptor* img = &image;
  return [&g, img] { return std::vector<Entity>{spawn_full_screen_entity(g, *img)}; };
}

std::vector<lore::PageBuilder> image_pages(
    Game& g, const std::vector<const assets::ImageDescriptor*>& images) {
  std::vector<lore::PageBuilder> out;
  for (const assets::ImageDescriptor* img : images) out.push_back(image_page(g, *img));
  return out;
}

// The builder owns its lines, so the caller's vector may go away.
lore::PageBuilder lines_to_string_entities_x(Game& g, std::vector<std::string> lines) {
  return [&g, lines = std::move(lines)] { return lines_to_string_entities(g, lines); };
}

std::vector<Entity> lines_to_string_entities(Game&, const std::vector<std::string>& lines) {
  std::vector<Entity> out;
  for (std::size_t i = 0; i < lines.size(); ++i)
    out.push_back(lore_text_entity(lines[i], 10.0, lore_line_y(static_cast<int>(i))));
  return out;
}

bool centered_line_p(const std::string& line) {
  return line.starts_with("<c>");
}

// The last of the 24 lines (i = 23) lands on y = 480 - 20 - 460 = 0, the bottom edge, so a longer
// page would run off the screen.
double lore_line_y(int i) {
  return 480.0 - 20.0 - 20.0 * i;
}

Entity lore_text_entity(const std::string& line, double x, double y) {
  const bool centred = centered_line_p(line);
  const Sprite sprite = centred ? Sprite(center_string_x(line.substr(3), std::nullopt, std::nullopt,
                                                         assets::ascii_18_fnt, core::Black))
                                : Sprite(string_x(line, assets::ascii_18_fnt, core::Black));
  // With the margin of 10 used for pages, a centred line is anchored at 10 + 150 = 160, the middle
  // of the 320-wide screen.
  return ecs::entity({with(c_position, centred ? x + 150.0 : x, y), with(c_sprite, sprite),
                      with(c_transform, Transform(null_transform_x)), with(c_offset, 1000.0),
                      with(c_meta_data, ephemeral()), with(t_part_of_lore_viewer)});
}

// ---- building the viewer's entities --------------------------------------------------------

std::vector<Entity> lore_data_construct_entities(Game& g, lore::LoreData& ld) {
  // The page is read once it is on the screen: its own header counts it so.
  lore::mark_current_lore_viewed_x(ld);
  // The page index belongs to the book, so each book keeps its own current page.
  const int f = ld.fragment_index;
  return construct_page_entities(g, ld, f, ld.fragments.at(static_cast<std::size_t>(f)).page_index);
}

// Layer 300 lies between the backdrop's 200 and the 400 and upwards of pictures, text and headers.
Entity create_lore_blank_page(double x, double y) {
  return ecs::entity({with(c_position, x, y),
                      with(c_sprite, Sprite(sprite_x(assets::lore_page_img))),
                      with(c_transform, Transform(null_transform_x)), with(c_offset, 300.0),
                      with(c_meta_data, ephemeral()), with(t_part_of_lore_viewer)});
}

// The backdrop is not tagged as a part of the viewer, so it stands still while pages slide and no
// clean-up finds it: whoever closes the viewer must destroy it. Destroying the old one first keeps
// at most one alive.
void create_lore_backdrop(Game& g) {
  destroy_lore_backdrop(g);
  g.screens.lore_backdrop = ecs::entity({with(c_position, 0.0, 0.0),
                                         with(c_sprite, Sprite(sprite_x(assets::lore_page_img))),
                                         with(c_transform, Transform(null_transform_x)),
                                         with(c_offset, 200.0), with(c_meta_data, ephemeral())});
}

void destroy_lore_backdrop(Game& g) {
  if (g.screens.lore_backdrop) ecs::delete_(g.screens.lore_backdrop);
  g.screens.lore_backdrop.reset();
}

// ---- the lore button ----------------------------------------------------------------------

void init_lore_button(Game& g) {
  // A new game's viewer is closed and still.
  g.screens.lore_sliding = false;
  g.screens.lore_opening = false;
  g.screens.lore_turn_waiting.reset();
  g.screens.lore_backdrop.reset();
  // persistent keeps the button out of both delete functions, and fixed_under_slide keeps it in
  // place during a page turn. It is still a tagged part, so opening and closing, which pass no
  // filter, carry it along with the page.
  g.screens.lore_button = ecs::entity(
      {with(c_position, 0.0, 456.0),
       with(c_sprite, Sprite(sprite_x(assets::lore_button_help_version_img))),
       with(c_transform, Transform(null_transform_x)),
       with(c_button, std::vector<ButtonCallback>{[&g](const Entity& e, int t, int x, int y) {
              lore_button_callback(g, e, t, x, y);
            }}),
       with(c_meta_data, MetaData{{MetaKey::state, Direction::up},
                                  {MetaKey::persistent, true},
                                  {MetaKey::fixed_under_slide, true}}),
       with(c_offset, 2000.0), with(t_part_of_lore_viewer)});
}

void lore_button_callback(Game& g, const Entity& button, int, int, int) {
  // A tap while the viewer moves would start a second movement over the first.
  if (g.screens.lore_sliding) return;
  const std::optional<Direction> state = button_state(button);
  if (state == Direction::up) {
    lore_button_go_down(g, button);
  } else if (state == Direction::down) {
    set_button_state(button, Direction::up);
    lore_button_go_up(g, button);
  }
}

void lore_button_go_down(Game& g, const Entity& button) {
  ScreenState& s = g.screens;
  // Both flags are set before anything is built. lore_opening is what makes lore_slide remember a
  // turn instead of dropping it.
  s.lore_sliding = true;
  s.lore_opening = true;
  // Everything waits above and left of the screen.
  create_lore_blank_page(-320.0, 480.0);
  // This is the exact opposite of the opening move, so every part ends where it was built: a
  // header made at (8, 468) starts from (-312, 948) and comes back to (8, 468).
  const auto shift = shift_position_by(-320.0, 480.0);
  for (const Entity& e : lore_data_construct_entities(g, s.lore_data)) shift(e);

  // Runs when the sequence is started, before the first movement. It has no movement of its own to
  // wait for, so it returns an empty pointer.
  DuremePtr open = duremeify(g, [&g, button] {
    set_top_level_state(g, TopLevelState::lore_reading);
    set_button_state(button, Direction::down);
    return DuremePtr();
  });
  // The button travels with the page from (0, 456) to (320, -24), just outside the screen, and the
  // last step brings it back by (-24, 24) to the bottom right corner at (296, 0).
  DuremePtr whole =
      sequentially(g, {open, move_lore_viewer_relative(g, 320.0, -480.0, slide_ms),
                       kept(move_relative_pos_x(g, button, slide_ms, Pos{-24.0, 24.0}))});
  on_end(whole, [&g] {
    create_lore_backdrop(g);
    ScreenState& screens = g.screens;
    // Both flags must be down before the waiting turn is taken, or lore_slide would put it back in
    // the queue.
    screens.lore_sliding = false;
    screens.lore_opening = false;
    // The page turn asked for while the viewer opened (the new page is laid out beside the
    // open one, so it waits until the page has arrived).
    if (const std::optional<Direction> d = std::exchange(screens.lore_turn_waiting, std::nullopt)) {
      // The exchange has emptied the slot already, so the turn is taken once. The indexes are
      // stored afterwards, when lore_slide has moved them.
      lore_slide(g, *d);
      store_lore_indexes(g);
    }
  });
  start_x(whole);
}

void lore_button_go_up(Game& g, const Entity& button) {
  g.screens.lore_sliding = true;
  DuremePtr close = duremeify(g, [&g, button] {
    set_top_level_state(g, TopLevelState::gameplay);
    set_button_state(button, Direction::up);
    return DuremePtr();
  });
  // The backdrop stays behind the pages until they have slid out. It needs its own step because
  // the clean-up looks at tagged parts only.
  DuremePtr backdrop_gone = duremeify(g, [&g] {
    destroy_lore_backdrop(g);
    return DuremePtr();
  });
  // Comes last, so a tap is refused until the old page is gone.
  DuremePtr clean_up = duremeify(g, [&g] {
    delete_parts_of_lore_viewer_off_screen(g);
    g.screens.lore_sliding = false;
    return DuremePtr();
  });
  // Opening in reverse: the button goes from (296, 0) to (-24, 480) with the page, then by (24,
  // -24) back to (0, 456). Page parts built with x below 320 end at a negative x, where the
  // clean-up deletes them.
  start_x(sequentially(
      g, {close, move_lore_viewer_relative(g, -320.0, 480.0, slide_ms), backdrop_gone,
          kept(move_relative_pos_x(g, button, slide_ms, Pos{24.0, -24.0})), clean_up}));
}

// ---- turning pages ------------------------------------------------------------------------

Pos dir_to_initial_offset(Direction d) {
  // The side the new page comes from, one whole screen away; y grows upwards. Turning right builds
  // the page at x + 320, and moving everything by -320 takes the new page to its place and the old
  // one to x - 320.
  switch (d) {
    case Direction::left:
      return {-320.0, 0.0};
    case Direction::right:
      return {320.0, 0.0};
    case Direction::up:
      return {0.0, 480.0};
    case Direction::down:
      return {0.0, -480.0};
  }
  return {};
}

void lore_slide(Game& g, Direction d) {
  ScreenState& s = g.screens;
  lore::display_lore_data(s.lore_data);
  // Tested before lore_sliding, which is also set during the opening and would make the turn be
  // ignored rather than kept.
  if (s.lore_opening) {
    // Taken when the opening ends; one turn waits at most, as one runs at a time.
    if (!s.lore_turn_waiting) s.lore_turn_waiting = d;
    return;
  }
  // Nothing has been created or changed yet, so a refused turn leaves no trace.
  if (s.lore_sliding || !lore::lore_data_can_move_p(s.lore_data, d)) return;
  const Pos offset = dir_to_initial_offset(d);
  create_lore_blank_page(offset.x, offset.y);
  s.lore_sliding = true;
  // The indexes move before the page is built, because lore_data_construct_entities builds
  // whatever page is current and marks it viewed.
  lore::adjust_lore_data_indexes_x(s.lore_data, d);
  lore::display_lore_data(s.lore_data);
  const auto shift = shift_position_by(offset.x, offset.y);
  for (const Entity& e : lore_data_construct_entities(g, s.lore_data)) shift(e);
  // The new page slides in while the old one slides out the other side.
  DuremePtr moves =
      move_lore_viewer_relative(g, -offset.x, -offset.y, slide_ms, not_fixed_under_slide_p);
  on_start(moves, [&g] { g.screens.lore_sliding = true; });
  on_end(moves, [&g] {
    // lore_sliding stays set through this wait, about 350 ms from the start of the turn. A turn
    // back begun earlier would carry the old page, still lying beside the screen, into view again.
    timeout_x(g, clean_up_delay_ms, [&g] {
      delete_parts_of_lore_viewer_off_screen(g);
      g.screens.lore_sliding = false;
    });
  });
  start_x(moves);
}

DuremePtr move_lore_viewer_relative(Game& g, double dx, double dy, double duration,
                                    const PartFilter& filter) {
  // The parts are collected when the dureme starts, not when it is made, so those created in
  // between move too. Without a filter the lore button is included.
  return duremeify(g, [&g, dx, dy, duration, filter] {
    std::vector<DuremePtr> moves;
    for (const Entity& e : parts_of_lore_viewer(g))
      if (!filter || filter(e))
        moves.push_back(kept(move_relative_pos_x(g, e, duration, Pos{dx, dy})));
    DuremePtr all = in_parallel(g, moves);
    start_x(all);
    return all;
  });
}

// Changes the position at once, without a glide, and requires an entity that has a position.
std::function<void(const Entity&)> shift_position_by(double dx, double dy) {
  return [dx, dy](const Entity& e) {
    Pos& p = *get_position(e);
    p.x += dx;
    p.y += dy;
  };
}

bool pos_on_screen_p(const Pos& p) {
  return p.x >= 0.0 && p.x < screen_w && p.y >= 0.0 && p.y < screen_h;
}

void delete_parts_of_lore_viewer_off_screen(Game& g) {
  for (const Entity& e : parts_of_lore_viewer(g)) {
    if (persistent_p(e)) continue;
    Pos at;
    // Judged by the entity's anchor point after its transform to screen units, not by the extent
    // of its picture or text.
    ecs::entity_component(e, c_transform)(*get_position(e), at);
    if (!pos_on_screen_p(at)) ecs::delete_(e);
  }
}

void delete_ephemeral_lore_view_components(Game& g) {
  for (const Entity& e : parts_of_lore_viewer(g))
    if (!persistent_p(e)) ecs::delete_(e);
}

// ---- lore-writing mode --------------------------------------------------------------------

std::optional<std::vector<std::string>> lore_file_lines(const std::string& path) {
  // The error_code form reports a missing path as false instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  // Reading stops once the page is full, however long the file is.
  while (static_cast<int>(lines.size()) < lore_page_lines) {
    std::string line;
    // Tells an empty line from the end of the file: "a\n\nb" gives three lines, while the newline
    // that ends "a\n" adds no second one.
    bool any = false;
    for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
      any = true;
      if (c == '\n') break;
      // Bytes past the limit are still read, only not kept, so the next line starts in the right
      // place.
      if (line.size() < max_line_bytes) line.push_back(static_cast<char>(c));
    }
    if (!any) break;
    // Binary mode leaves the carriage return of a CRLF ending in the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(cut_to_page(line));
  }
  // Reaching the end of the file does not set bad(); only a failed read does, and then the lines
  // read so far are given up.
  if (in.bad()) return std::nullopt;
  return lines;
}

std::vector<Entity> file_to_string_entities(Game& g, const std::string& path) {
  const std::optional<std::vector<std::string>> lines = lore_file_lines(path);
  if (!lines) return {};
  return lines_to_string_entities(g, *lines);
}

void periodically_refresh_text(Game& g, const std::string& path, double period) {
  ScreenState& s = g.screens;
  // A pending mark counts only within its own timeout generation; once g.timeout_generation has
  // changed, a new chain may start.
  if (s.lore_refresh_pending && s.lore_refresh_generation == g.timeout_generation) return;
  s.lore_refresh_pending = true;
  s.lore_refresh_generation = g.timeout_generation;
  timeout_x(g, period, [&g, path, period] {
    // Cleared before the next round is asked for, which would otherwise return at once and end the
    // chain.
    g.screens.lore_refresh_pending = false;
    refresh_text(g, path);
    if (g.lore_writing_mode) periodically_refresh_text(g, path, period);
  });
}

void refresh_text(Game& g, const std::string& path) {
  try {
    const Entity& button = g.screens.lore_button;
    // Only an open viewer at rest is redrawn. During a slide the new text would appear at its
    // final place while the old page is still moving.
    if (!button || button_state(button) != Direction::down || g.screens.lore_sliding) return;
    const std::optional<std::vector<std::string>> lines = lore_file_lines(path);
    if (!lines) {
      // Logged once per run of failures; a successful read arms it again.
      if (!g.screens.lore_file_complaint_logged)
        display_x("Lore-writing mode: cannot read ", path, "; the page stays blank");
      g.screens.lore_file_complaint_logged = true;
    } else {
      g.screens.lore_file_complaint_logged = false;
    }
    // The file is read before the old page is deleted. What follows is a blank page and the text
    // alone, without the Book and Page headers.
    delete_ephemeral_lore_view_components(g);
    create_lore_blank_page(0.0, 0.0);
    if (lines) lines_to_string_entities(g, *lines);
  } catch (const std::exception& e) {
    // Caught here so that the timeout callback goes on to schedule the next refresh.
    display_x("Exception: ", e.what());
  }
}

// Cancels no timeout: the one already pending refreshes once more, then finds the flag down and
// asks for no other.
void stop_periodically_refreshing_text(Game& g) {
  g.lore_writing_mode = false;
}

}  // namespace game
