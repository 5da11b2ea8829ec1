#pragma once
// The game without a window: a Game built from a seed on deterministic seams (a clock that
// advances a fixed step per frame, seeded rules and cosmetic streams, a canvas that draws
// nothing, a speaker that records what it plays), fed key presses, taps and swipes, stepped
// until it takes input again, and written down as a turn transcript: one readable block per
// input with the player's cell, health, cap and inventory, every living thing's kind, cell and
// health, the texts shown and the sounds played.  Tests, benchmarks and the transcript tool use
// it.  Main thread only; one Game (headless or not) at a time per process.
//
// A script is a text of one command per line ('#' starts a comment):
//   seed N          the game's seed (before the first input; default 1)
//   frame MS        the length of a frame (default 16)
//   key NAME        a key press: up, down, left, right, escape, enter, or one character
//   key CODE        a key press by code
//   tap X Y         a button press and release at (X, Y) in screen units (y upward)
//   swipe X1 Y1 X2 Y2   a press at the first point and a release at the second
//   wait MS         frames without input for MS of game time
// Malformed lines raise std::invalid_argument naming the line.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/world/random.h"

namespace game {

// Starts the GL core's tables, the compiled-in pictures and fonts and the GUI toolkit once per
// process (descriptors feed the sprite tables, fonts measure texts; nothing is drawn).
void ensure_engine_tables();

// The clock of a headless game: advanced by hand.
class FrameClock : public Clock {
 public:
  double ms = 0.0;
  double current_time_ms() override { return ms; }
};

// Draws nothing; keeps the drawing colour so that save-and-restore code behaves.
class NullCanvas : public Canvas {
 public:
  void clear_frame() override {}
  void draw_texture(double, double, double, double, int, double, double, double, double, double,
                    std::span<const std::uint32_t>) override {}
  void renderstring(double, double, std::string_view, const assets::FontTable&,
                    core::PackedColor) override {}
  void draw_text_left(double, double, double, double, std::string_view, const assets::FontTable&,
                      core::PackedColor) override {}
  void draw_text_right(double, double, double, double, std::string_view, const assets::FontTable&,
                       core::PackedColor) override {}
  void draw_text_center(double, double, double, double, std::string_view, const assets::FontTable&,
                        core::PackedColor) override {}
  std::array<int, 4> colour() override { return rgba_; }
  void set_colour(const std::array<int, 4>& c) override { rgba_ = c; }

 private:
  std::array<int, 4> rgba_{255, 255, 255, 255};
};

// Every sound "loads" (ids from 1 in load order); plays, loops and stops are written down by
// name ("junk", "loop deathloop", "stop deathloop") until taken.
class RecordingSpeaker : public Sound {
 public:
  std::optional<int> load(std::string_view name) override;
  void play(std::optional<int> id) override;
  void loop(std::optional<int> id) override;
  void stop_one(std::optional<int> id) override;
  std::vector<std::string> take();

 private:
  std::string name_of(std::optional<int> id) const;
  std::vector<std::string> names_;
  std::vector<std::string> heard_;
};

// One scripted input.
struct HeadlessInput {
  enum class Kind { key, tap, swipe, wait };
  Kind kind = Kind::wait;
  int code = 0;                        // key
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // tap (x1, y1), swipe
  double ms = 0;                       // wait
  std::string text;                    // the command as written, for the transcript
};

struct HeadlessScript {
  std::uint64_t seed = 1;
  double frame_ms = 16.0;
  std::vector<HeadlessInput> inputs;
};
HeadlessScript parse_headless_script(const std::string& text);

class HeadlessGame {
 public:
  // Builds the game (its load-time steps and the init procedure's game part) in directory,
  // which holds its stores and scripts.  Given a canvas (a test's recording one), the game
  // draws on it instead of on a canvas that draws nothing.
  HeadlessGame(std::uint64_t seed, std::string directory, double frame_ms = 16.0,
               Canvas* canvas = nullptr);
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  Game& game() { return *game_; }
  RecordingSpeaker& speaker() { return speaker_; }

  // One frame of frame_ms.
  void frame();
  // Events as the event procedure queues them.
  void key(int code);
  void tap(int x, int y);
  void swipe(int x1, int y1, int x2, int y2);
  // True when the game takes input again: it accepts input, nothing is queued and no turn
  // animation is running.
  bool idle() const;
  // Steps at least one frame, then until idle (at most max_frames); returns the frames run.
  int settle(int max_frames = 3000);
  // Feeds the input, settles, and appends its block to the transcript.
  void play(const HeadlessInput& input);
  // Appends a block for the current state under the given heading (and takes the texts shown
  // and the sounds played since the last block).
  void write_block(const std::string& heading);
  const std::string& transcript() const { return transcript_; }

 private:
  FrameClock clock_;
  SeededRng rules_;
  SeededRng cosmetic_;
  NullCanvas canvas_;
  RecordingSpeaker speaker_;
  double frame_ms_;
  std::unique_ptr<Game> game_;
  std::string transcript_;
};

// Plays a whole script in directory and returns its transcript (a first block "start" for the
// new game, then one block per input).
std::string run_headless_script(const std::string& script_text, const std::string& directory);

}  // namespace game
