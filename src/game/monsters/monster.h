#pragma once
// Monsters: the value of a monster entity's c-monster component.  A class tree with one virtual
// per generic procedure a class overrides; the monsters' turn calls act once per turn on every
// living monster.
#include <memory>
#include <string>

#include "game/world/entity_model.h"

namespace game {

struct Game;

class Monster : public std::enable_shared_from_this<Monster> {
 public:
  virtual ~Monster() = default;
  // The monster's whole move for this turn, not started.
  virtual DuremePtr act() = 0;
  // The kind's name for logs and transcripts ("skeleton", "brute", ...).
  virtual std::string kind() const = 0;
};

}  // namespace game
