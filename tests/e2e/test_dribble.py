"""The real agent dribbles: in play_on, a lone field player at (10, 0) with
the ball at its feet has no one to pass to and no shot from there, so the
decision with the ball chooses "dribble"; the way toward the opponent goal
line is free, so it kicks the ball some metres ahead and runs after it, in
the physics mode of the scripted server. The agent joins a game whose clock
already runs, so that its log dumps the behaviour of every cycle from the
first one (the log leaves them out at clock 1)."""

import os
import re
import unittest

from one_game import OneGameTest, joined_agent
from scripted_server import PhysicsServer, team_conf

TRACING = os.environ.get("AGENT_TRACE", "1") == "1"

TEAM_CONF = team_conf("Red", {7: "Gideon"}, {"Flat": {
    7: "(M, C, (-10, 0), (-15, 0), (-20, 0), (20, 0), 10, 20, 1, 1, 20, 1, N)"}})
START = (10.0, 0.0)
BALL = (10.6, 0.0)
CYCLES = 20
# Dashes after the kick, within the cycles the ball rolls.
DASHES = 3


def run_game(directory):
    """One game of CYCLES cycles from the agent's join."""
    with PhysicsServer(play_mode="play_on", start_on_join=False, lifetime=40) as server:
        server.expect_agent("l", 7, *START, body=0.0)
        server.place_ball(*BALL)
        if not server.wait_until(lambda s: s.time >= 3, timeout=5):
            raise AssertionError("the server's clock does not run")
        with joined_agent(server, directory, "Gideon", "l", 7) as agent:
            start = server.time
            server.wait_until(lambda s: s.time > start + CYCLES, timeout=10)
            server.end_game()
            _, stderr = agent.communicate(timeout=15)
        motor = [c for c in server.commands("l", 7)
                 if c.name in ("kick", "dash", "turn", "move", "catch")]
        return dict(start=start, returncode=agent.returncode, stderr=stderr,
                    history=server.history(), motor=motor)


class DribbleTest(OneGameTest):
    TEAM_CONF = TEAM_CONF
    LOG = "Red_07.log"
    play = staticmethod(run_game)

    def test_agent_ends_normally(self):
        self.assertEqual(self.game["returncode"], 0, self.game["stderr"])

    def test_a_kick_then_dashes(self):
        motor = self.game["motor"]
        names = [c.name for c in motor]
        self.assertTrue(names, "no body command")
        self.assertEqual(names[0], "kick", names)
        self.assertEqual(motor[0].result, "done", motor[0])
        after = [c for c in motor[1:] if c.time <= motor[0].time + CYCLES // 2]
        dashes = [c for c in after if c.name == "dash" and c.result == "done"]
        self.assertGreaterEqual(len(dashes), DASHES, names)
        # Forward dashes: the agent runs after the ball.
        self.assertTrue(all(float(c.args[0]) > 0 for c in dashes), dashes)

    def test_the_ball_goes_toward_the_opponent_goal_line(self):
        start = self.game["start"]
        snapshots = [s for s in self.game["history"]
                     if start <= s.time <= start + CYCLES and ("l", 7) in s.players]
        self.assertTrue(snapshots)
        first, last = snapshots[0], snapshots[-1]
        self.assertGreater(last.ball.x - first.ball.x, 5, (first.ball, last.ball))
        self.assertLess(abs(last.ball.y - first.ball.y), 0.25 * (last.ball.x - first.ball.x),
                        (first.ball, last.ball))
        me_first, me_last = first.players[("l", 7)], last.players[("l", 7)]
        self.assertGreater(me_last.x - me_first.x, 3, (me_first, me_last))

    def test_the_behaviour_is_dribble(self):
        if not TRACING:
            self.skipTest("the behaviour dump is in the tracing log only")
        behaviours = re.findall(r"BEHAVIOUR->([^:\n]*?)(?: :|\n)", self.log)
        self.assertTrue(behaviours)
        self.assertEqual(behaviours[0], "dribble", behaviours[:5])
        self.assertIn("dribble: possible kick'n'go.\n", self.log)


if __name__ == "__main__":
    unittest.main()
