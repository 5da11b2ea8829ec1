#pragma once
// The flow's part of a game's state: the input queue and the switches around it.
#include <array>
#include <deque>
#include <optional>

namespace game {

struct InputEvent {
  int t = 0, x = 0, y = 0;
};

struct FlowState {
  std::deque<InputEvent> input_buffer;
  bool accepting_input = true;
  bool buffering_input = false;
  std::optional<std::array<int, 2>> button_down;
  bool first_load = true;
};

}  // namespace game
