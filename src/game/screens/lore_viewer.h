#pragma once
// The lore viewer: the lore button opens the collection's current page, which slides in over
// the board; swipes and arrow keys turn pages, each sliding in from its side; a second tap
// slides everything out again.  A page that has slid out is deleted, so turning and closing
// leave nothing behind.  While the viewer moves (opening, a turn and its clean-up, closing) a
// tap on the button is ignored, and so is a turn asked for while a turn runs; a turn asked for
// while the viewer opens is taken as soon as the opening ends.  The game's chord waits aside
// while the viewer is open: an action that waited for its direction waits again when it closes.
// In lore-writing mode (a debug command) the open page is re-read from lore.txt every half
// second.  Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "game/world/entity_model.h"
#include "game/world/lore.h"

namespace game {

struct Game;

// Builds the collection when the game module loads: one book of the four help pictures, its
// first page viewed, every page found (and stored as found).
void init_lore_data(Game& g);
// The number of books in the game's lore collection.
int lore_data_fragment_count(Game& g);
// Marks the first page of the book that is not yet found as found (and stores it); false when
// every page of the book is found already.
bool mark_next_unfound_page_found(Game& g, int fragment);
// Writes the current book and page to db-lore.
void store_lore_indexes(Game& g);

// Page builders: one full-screen picture; lines of text.
lore::PageBuilder image_page(Game& g, const assets::ImageDescriptor& image);
std::vector<lore::PageBuilder> image_pages(
    Game& g, const std::vector<const assets::ImageDescriptor*>& images);
lore::PageBuilder lines_to_string_entities_x(Game& g, std::vector<std::string> lines);
std::vector<Entity> lines_to_string_entities(Game& g, const std::vector<std::string>& lines);
// One line of a text page at (x, y), screen units: "<c>..." centred at x + 150 without its
// mark, anything else left-aligned at x.
Entity lore_text_entity(const std::string& line, double x, double y);
bool centered_line_p(const std::string& line);
double lore_line_y(int i);  // 460 for the first line, 20 apart
// The number of text lines a page holds.
inline constexpr int lore_page_lines = 24;

// Marks the current page viewed and builds its headers ("Book", "Page", the unread count, which
// counts this page as read) and its content.
std::vector<Entity> lore_data_construct_entities(Game& g, lore::LoreData& ld);
Entity create_lore_blank_page(double x, double y);
void create_lore_backdrop(Game& g);
void destroy_lore_backdrop(Game& g);

void lore_button_callback(Game& g, const Entity& button, int type, int x, int y);
void lore_button_go_down(Game& g, const Entity& button);
void lore_button_go_up(Game& g, const Entity& button);
void lore_slide(Game& g, Direction d);
Pos dir_to_initial_offset(Direction d);

using PartFilter = std::function<bool(const Entity&)>;
// A dureme that, when started, moves every part of the viewer the filter accepts by (dx, dy)
// over duration ms, and ends when they have all arrived.
DuremePtr move_lore_viewer_relative(Game& g, double dx, double dy, double duration,
                                    const PartFilter& filter = nullptr);
std::function<void(const Entity&)> shift_position_by(double dx, double dy);
// Inside the screen: 0 <= x < 320 and 0 <= y < 480 (a page that slid out by a whole screen to
// the right or to the top lies exactly on the far edge, outside).
bool pos_on_screen_p(const Pos& p);
void delete_parts_of_lore_viewer_off_screen(Game& g);
void delete_ephemeral_lore_view_components(Game& g);

// Lore-writing mode.  The page's lines from a file: at most a page of lines, each cut (by whole
// characters) to the page's width; none when the file cannot be read.
std::optional<std::vector<std::string>> lore_file_lines(const std::string& path);
std::vector<Entity> file_to_string_entities(Game& g, const std::string& path);
// Re-reads path into the open viewer every period ms while lore-writing mode lasts (a chain
// already running is not doubled).
void periodically_refresh_text(Game& g, const std::string& path, double period);
void refresh_text(Game& g, const std::string& path);
void stop_periodically_refreshing_text(Game& g);

}  // namespace game
