/*
 * Runs a game with no window and writes down what happens as text. A script is parsed into a seed,
 * a frame length and a list of inputs; each input is then queued on the game, frames are stepped,
 * and a block describing the resulting state is appended to the transcript. Time moves only when a
 * frame advances the hand-driven clock, and sounds go to a speaker that just notes their names.
 * Sounds and shown texts pile up between blocks and are emptied by the block that reports them, so
 * the order of stepping and writing decides where they appear.
 */
#include "game/headless.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "assets/assets.h"
#include "core/events.h"
#include "ecs/system.h"
#include "game/flow/input.h"
#include "game/flow/new_game.h"
#include "game/monsters/monster.h"
#include "game/world/body.h"
#include "glcore/frame.h"
#include "gui/startup.h"

namespace game {

void ensure_engine_tables() {
  // Set only after all three starts have returned, so a start that throws is tried again from the
  // top by the next call.
  static bool done = false;
  if (done) return;
  glcore::glcore_startup();
  assets::assets_init();
  gui::glgui_startup();  // text measuring uses the toolkit's font tables
  done = true;
}

// ---- speaker ----------------------------------------------------------------------------------

std::optional<int> RecordingSpeaker::load(std::string_view name) {
  names_.emplace_back(name);
  // The size after the push is the id, so ids begin at 1 and a name loaded twice gets two ids.
  return static_cast<int>(names_.size());
}
std::string RecordingSpeaker::name_of(std::optional<int> id) const {
  // Ids are one higher than the index: with two names loaded, 1 and 2 are found and 3 gives
  // "(none)".
  if (!id || *id < 1 || *id > static_cast<int>(names_.size())) return "(none)";
  return names_[static_cast<std::size_t>(*id - 1)];
}
void RecordingSpeaker::play(std::optional<int> id) {
  // A missing id leaves no trace, while an id that was not handed out is still noted, as "(none)".
  if (id) heard_.push_back(name_of(id));
}
void RecordingSpeaker::loop(std::optional<int> id) {
  if (id) heard_.push_back("loop " + name_of(id));
}
void RecordingSpeaker::stop_one(std::optional<int> id) {
  if (id) heard_.push_back("stop " + name_of(id));
}
std::vector<std::string> RecordingSpeaker::take() {
  return std::exchange(heard_, {});
}

// ---- scripts ----------------------------------------------------------------------------------

namespace {

[[noreturn]] void bad_line(int number, const std::string& line, const std::string& why) {
  throw std::invalid_argument("script line " + std::to_string(number) + " (" + line + "): " + why);
}

int key_code(const std::string& name, int number, const std::string& line) {
  // Names are tried first, then single characters, then decimal codes. So "5" is the character
  // with code 53, while "13" is code 13. Space needs a name because the parser splits its words at
  // blanks.
  static const std::pair<const char*, int> named[] = {{"up", core::EVENT_KEYUP},
                                                      {"down", core::EVENT_KEYDOWN},
                                                      {"left", core::EVENT_KEYLEFT},
                                                      {"right", core::EVENT_KEYRIGHT},
                                                      {"escape", core::EVENT_KEYESCAPE},
                                                      {"enter", core::EVENT_KEYENTER},
                                                      {"space", ' '}};
  for (const auto& [n, code] : named)
    if (name == n) return code;
  // The cast keeps bytes above 127 from becoming negative codes where char is signed.
  if (name.size() == 1) return static_cast<unsigned char>(name[0]);
  int code = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), code);
  // The whole word must be used up, so "12a" is refused, as is a number too large for an int.
  if (ec != std::errc() || end != name.data() + name.size())
    bad_line(number, line, "unknown key " + name);
  return code;
}

}  // namespace

HeadlessScript parse_headless_script(const std::string& text) {
  HeadlessScript script;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    // Without a '#', find returns npos and substr keeps the whole line. The character '#' itself
    // can therefore be pressed only by its code, "key 35".
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream words(line);
    std::string command;
    // Blank and comment lines are skipped after being counted, so error messages give the line's
    // number in the text.
    if (!(words >> command)) continue;
    auto number_of = [&](auto& v) {
      if (!(words >> v)) bad_line(number, raw, "missing or malformed number");
    };
    HeadlessInput input;
    // The heading is rebuilt from the parsed values, so extra blanks and comments do not reach the
    // transcript: "tap  010 20 # x" becomes "tap 10 20".
    std::ostringstream written;
    written << command;
    if (command == "seed") {
      number_of(script.seed);
      if (!script.inputs.empty()) bad_line(number, raw, "the seed comes before the inputs");
    } else if (command == "frame") {
      number_of(script.frame_ms);
      // The frame length must be positive because a wait steps frames until the clock has moved
      // far enough. The last frame command holds for the whole run, even if it stands after
      // inputs.
      if (!(script.frame_ms > 0)) bad_line(number, raw, "a frame lasts more than 0 ms");
    } else if (command == "key") {
      std::string name;
      if (!(words >> name)) bad_line(number, raw, "missing key");
      input.kind = HeadlessInput::Kind::key;
      input.code = key_code(name, number, raw);
      written << ' ' << name;
    } else if (command == "tap") {
      input.kind = HeadlessInput::Kind::tap;
      number_of(input.x1);
      number_of(input.y1);
      written << ' ' << input.x1 << ' ' << input.y1;
    } else if (command == "swipe") {
      input.kind = HeadlessInput::Kind::swipe;
      number_of(input.x1);
      number_of(input.y1);
      number_of(input.x2);
      number_of(input.y2);
      written << ' ' << input.x1 << ' ' << input.y1 << ' ' << input.x2 << ' ' << input.y2;
    } else if (command == "wait") {
      input.kind = HeadlessInput::Kind::wait;
      number_of(input.ms);
      if (input.ms < 0) bad_line(number, raw, "a wait is not negative");
      written << ' ' << input.ms;
    } else {
      bad_line(number, raw, "unknown command " + command);
    }
    std::string rest;
    // This also catches fractions given for whole numbers: "tap 1 2.5" reads 1 and 2 and leaves
    // ".5" here.
    if (words >> rest) bad_line(number, raw, "unexpected " + rest);
    if (command == "key" || command == "tap" || command == "swipe" || command == "wait") {
      input.text = written.str();
      script.inputs.push_back(input);
    }
  }
  return script;
}

// ---- the game ---------------------------------------------------------------------------------

HeadlessGame::HeadlessGame(std::uint64_t seed, std::string directory, double frame_ms,
                           Canvas* canvas)
    : rules_(seed), cosmetic_(seed ^ 0x9e3779b97f4a7c15ULL), frame_ms_(frame_ms) {
  ensure_engine_tables();
  clock_.ms = 1000.0;
  // The game works on this object's own clock, streams and speaker. It is declared after them in
  // the class, so it is destroyed before them; a canvas passed in has to outlive this object.
  game_ =
      std::make_unique<Game>(Seams{clock_, rules_, cosmetic_, canvas ? *canvas : canvas_, speaker_},
                             GameOptions{std::move(directory)});
  game_init_procedure(*game_);
}

HeadlessGame::~HeadlessGame() = default;

void HeadlessGame::frame() {
  // The clock moves first, so the game's work in this frame sees the new time.
  clock_.ms += frame_ms_;
  do_game(*game_);
}

void HeadlessGame::key(int code) {
  queue_input_event(*game_, core::EVENT_KEYPRESS, code, 0);
}

void HeadlessGame::tap(int x, int y) {
  swipe(x, y, x, y);
}

void HeadlessGame::swipe(int x1, int y1, int x2, int y2) {
  // Press and release are queued together, with no frame between them.
  queue_input_event(*game_, core::EVENT_BUTTON1DOWN, x1, y1);
  queue_input_event(*game_, core::EVENT_BUTTON1UP, x2, y2);
}

bool HeadlessGame::idle() const {
  // Input dropped while the game does not accept it (the end of a game, the kill screen's
  // first 300 ms, the wait before the next game) would only fill the transcript with blocks
  // in which nothing can happen.
  return game_->flow.accepting_input && game_->flow.input_buffer.empty() &&
         !game_->flow.buffering_input;
}

int HeadlessGame::settle(int max_frames) {
  int n = 0;
  // The first frame runs without asking idle, so even a limit of 0 steps once. A result equal to
  // max_frames does not tell whether the game came to rest on the last frame or the limit cut it
  // off; idle() does.
  do {
    frame();
    ++n;
  } while (!idle() && n < max_frames);
  return n;
}

void HeadlessGame::play(const HeadlessInput& input) {
  switch (input.kind) {
    case HeadlessInput::Kind::key:
      key(input.code);
      break;
    case HeadlessInput::Kind::tap:
      tap(input.x1, input.y1);
      break;
    case HeadlessInput::Kind::swipe:
      swipe(input.x1, input.y1, input.x2, input.y2);
      break;
    case HeadlessInput::Kind::wait: {
      // Whole frames are run, so the wait may overshoot: 40 ms at 16 ms a frame takes three
      // frames, 48 ms. A wait of 0 runs none.
      const double until = game_->now_ms + input.ms;
      while (game_->now_ms < until) frame();
      break;
    }
  }
  // A wait is not settled, so its block shows the state at that moment, even in the middle of an
  // animation.
  if (input.kind != HeadlessInput::Kind::wait) settle();
  write_block(input.text);
}

namespace {

// Whole numbers without a point, other reals in their shortest form.
std::string number_text(double v) {
  // The bound keeps the cast within the range of long long; larger values and infinities fall
  // through to to_chars. So 3.0 gives "3" and 2.5 gives "2.5".
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

std::string cell_text(const Pos& p) {
  return "(" + number_text(p.x) + ", " + number_text(p.y) + ")";
}

std::string kind_of(const Entity& e) {
  if (player_p(e)) return "player";
  // The monster test comes before the column test, so an entity that is both goes by its monster
  // kind; an empty monster pointer falls through.
  if (ecs::entity_has_component_p(e, c_monster)) {
    const MonsterPtr& m = ecs::entity_component(e, c_monster);
    if (m) return m->kind();
  }
  if (column_p(e)) return "column";
  return "thing";
}

}  // namespace

void HeadlessGame::write_block(const std::string& heading) {
  Game& g = *game_;
  std::ostringstream out;
  out << "== " << heading << "\n";
  out << "turn " << g.turn_counter << "\n";
  const Entity& p = g.the_player;
  // Both components are checked before they are read, since the player may be missing or lack
  // either.
  if (p && ecs::entity_has_component_p(p, c_board_position) &&
      ecs::entity_has_component_p(p, c_health)) {
    out << "player " << cell_text(*ecs::entity_component(p, c_board_position)) << " health "
        << number_text(get_health(p)) << " cap "
        << (ecs::entity_has_component_p(p, c_health_cap) ? number_text(get_health_cap(p)) : "-");
    if (auto inv = get_inventory(p))
      out << " dust " << inv->dust << " chips " << inv->chips << " entrails " << inv->entrails
          << " skulls " << inv->skulls << " eyeballs " << inv->eyeballs;
    out << "\n";
  } else {
    out << "player none\n";
  }
  // Living things by cell (top row first), then kind, so the order does not hang on how the
  // systems happen to list them.
  std::vector<std::tuple<double, double, std::string, double>> living;
  ecs::system_for_each_entity(
      [&](const Entity& e, PosRef& cell, double& health) {
        // Row comes before column in the tuple because sort compares from the left: (5, 2) is
        // listed before (1, 3). Entities already marked for deletion are left out.
        if (!to_delete_p(e)) living.emplace_back(cell->y, cell->x, kind_of(e), health);
      },
      g.sys.living_on_board);
  std::sort(living.begin(), living.end());
  for (const auto& [y, x, kind, health] : living)
    out << "  " << kind << " " << cell_text(Pos{x, y}) << " " << number_text(health) << "\n";
  for (const std::string& t : g.shown_texts) out << "text \"" << t << "\"\n";
  g.shown_texts.clear();
  for (const std::string& s : speaker_.take()) out << "sound " << s << "\n";
  transcript_ += out.str();
}

std::string run_headless_script(const std::string& script_text, const std::string& directory) {
  // Parsing comes first, so a malformed script throws before a game is built.
  const HeadlessScript script = parse_headless_script(script_text);
  HeadlessGame h(script.seed, directory, script.frame_ms);
  h.settle();
  h.write_block("start");
  for (const HeadlessInput& input : script.inputs) h.play(input);
  return h.transcript();
}

}  // namespace game
