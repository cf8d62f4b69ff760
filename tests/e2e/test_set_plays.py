"""The real agent takes a free kick of its side with a teammate close
behind the ball: it stands at (-32.33, -1.71) facing away from the ball
(body -172), the ball at rest at (-31.41, -1.69) within its reach, and a
scripted teammate stands still at (-31.03, -1.27), in free_kick_l in the
physics mode of the scripted server. Once the taker has turned half about,
the teammate is behind it, felt as "(P)" in every see; each such see makes
a new record of him and asks for a new choice, and the choice is the taker
again. The taker still ends its look-around and kicks: the referee gives
play_on long before the drop-ball time, and no drop_ball."""

import os
import re
import unittest

from one_game import OneGameTest, joined_agent
from scripted_server import PhysicsServer, team_conf

TRACING = os.environ.get("AGENT_TRACE", "1") == "1"

TEAM_CONF = team_conf("Red", {7: "Gideon"}, {"Flat": {
    7: "(M, C, (-30, 0), (-30, 0), (-30, 0), (-30, 0), 10, 20, 1, 1, 20, 1, N)"}})
TAKER = (-32.33, -1.71)
TAKER_BODY = -172.0
BALL = (-31.41, -1.69)
TEAMMATE = (-31.03, -1.27)
# Steps of the clock allowed for the free kick, from the join; the referee
# drops the ball after 100, which the game waits for when nobody kicks.
TAKE_STEPS = 40
DROP_STEPS = 100


def run_game(directory):
    """One game: the clock starts with the join; it ends a few steps after
    the play mode left free_kick_l, or after the drop-ball time."""
    with PhysicsServer(play_mode="free_kick_l", lifetime=40, keep_sent=True) as server:
        server.expect_agent("l", 7, *TAKER, body=TAKER_BODY)
        server.place_player("l", 8, *TEAMMATE, body=0.0)
        server.place_ball(*BALL)
        with joined_agent(server, directory, "Gideon", "l", 7) as agent:
            server.wait_until(lambda s: s.play_mode != "free_kick_l"
                              or s.steps > DROP_STEPS + 2, timeout=20)
            steps = server.steps
            server.wait_until(lambda s: s.steps >= steps + 3, timeout=3)
            server.end_game()
            _, stderr = agent.communicate(timeout=15)
        heard = [m.text for m in server.sent("l", 7) if m.text.startswith("(hear ")]
        return dict(returncode=agent.returncode, stderr=stderr, modes=server.modes(),
                    commands=server.commands("l", 7), heard=heard)


def body_commands(game):
    return [(c.step, c.name, c.args, c.result) for c in game["commands"]
            if c.name in ("move", "dash", "turn", "kick")]


class FreeKickWithATeammateBehindTest(OneGameTest):
    TEAM_CONF = TEAM_CONF
    LOG = "Red_07.log"
    play = staticmethod(run_game)

    def test_play_on_within_the_steps_allowed(self):
        modes = self.game["modes"]
        play_on = [step for step, _, mode in modes if mode == "play_on"]
        self.assertTrue(play_on, (modes, body_commands(self.game)))
        self.assertLessEqual(play_on[0], TAKE_STEPS, (modes, body_commands(self.game)))

    def test_the_taker_kicks_and_the_ball_is_not_dropped(self):
        kicks = [c for c in self.game["commands"] if c.name == "kick" and c.result == "done"]
        self.assertTrue(kicks, body_commands(self.game))
        self.assertEqual(kicks[0].mode, "free_kick_l")
        self.assertFalse([t for t in self.game["heard"] if "referee drop_ball" in t],
                         self.game["modes"])

    def test_the_felt_teammate_asks_for_new_choices(self):
        if not TRACING:
            self.skipTest("the new-choice requests are in the tracing log only")
        self.assertIn("Update_player: new player in neighbourhood - set now decide.", self.log)
        self.assertGreater(len(re.findall(r"BEHAVIOUR->kickin\b", self.log)), 0)

    def test_agent_ends_normally(self):
        self.assertEqual(self.game["returncode"], 0, self.game["stderr"])


if __name__ == "__main__":
    unittest.main()
