#pragma once
// The spawning area's part of a game's state: the schedule and the gates.
#include <map>
#include <vector>

#include "game/spawning/schedule.h"
#include "game/world/entity_model.h"

namespace game {

struct SpawnState {
  SpawnScheme spawn_scheme;
};

}  // namespace game
