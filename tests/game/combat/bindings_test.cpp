/*
 * Runs short scripts against the bound combat procedures to check that names, arguments and
 * results cross between script and C++. Wrong arguments must come back as script errors, and
 * effects on the board are then read from the C++ side. Entities reach the scripts through small
 * functions bound by the test.
 */
#include "game/combat/bindings.h"

#include <gtest/gtest.h>

#include "game/combat/combat_fixture.h"
#include "game/world/body.h"
#include "game/world/script/script.h"

namespace game_testing {
namespace {

using namespace game;

class CombatScripts : public CombatTest {
 protected:
  // Turns a ScriptError into its message, so that success is the empty string and a failing case
  // prints the reason.
  std::string error_of(const std::string& code) {
    try {
      g().scripts->run_string(code, "test");
      return "";
    } catch (const ScriptError& e) {
      return e.what();
    }
  }
};

TEST_F(CombatScripts, ScriptsReachTheCombatProcedures) {
  player(5, 5);
  Entity m = creature(6, 5, 10, {}, make_combat_data_x(0, 0, 0.75));
  Entity far = creature(9, 9, 3);
  EXPECT_EQ(error_of("assert(game.calculate_damage(0, 3, 0, 0, 1, 5) == 2)\n"
                     "assert(game.number_text(0.25) == '0.25')\n"
                     "assert(game.arrow_angle(5, 5, 1, 5) == 180)\n"
                     "assert(game.get_bolt_range() == 6)\n"
                     "assert(game.player_alive_p())\n"),
            "");
  // An attack of all zeros on oneself does no damage, but the call has to be accepted.
  EXPECT_EQ(error_of("game.attack_x(game.the_player, game.the_player, 0, 0, 0)"), "");
  // These are bound just before the scripts that call them, and each holds its own copy of the
  // entity handle.
  g().scripts->bind("test_monster", [m](ScriptCall& c) { c.push(m); });
  g().scripts->bind("test_far", [far](ScriptCall& c) { c.push(far); });
  // Bash 4 is not held back by the monster's slice defence, so 10 - 4 = 6.
  EXPECT_EQ(error_of("game.attack_x(game.the_player, game.test_monster(), 0, 4, 0)"), "");
  EXPECT_EQ(get_health(m), 6);
  EXPECT_EQ(error_of("game.dash_x(game.test_far(), 'right', 4, 0.02, 'damage', 'entrails')"), "");
  EXPECT_TRUE(pos_equal_p(cell(far), {13, 9}));
  // An unknown handler name must raise an error instead of being ignored. The bad direction on the
  // next line is paired with a valid one, so the error is shown to come from the direction.
  EXPECT_NE(error_of("game.dash_x(game.test_far(), 'right', 4, 0.02, 'wobbly')"), "");
  EXPECT_NE(error_of("game.bone_chip_x(game.the_player, 'up sideways', 0.05)"), "");
  EXPECT_EQ(error_of("game.bone_chip_x(game.the_player, 'up left', 0.05)"), "");
  EXPECT_EQ(error_of("game.die_and_delete_x(game.test_far())"), "");
  EXPECT_TRUE(to_delete_p(far));
}

}  // namespace
}  // namespace game_testing
