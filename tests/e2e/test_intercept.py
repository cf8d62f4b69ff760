"""The real agent intercepts a rolling ball: in play_on, alone on the pitch,
the ball rolls across ahead of it; the agent chooses "intercept ball" and
runs to the ball's path until the ball is within its kick reach, in the
physics mode of the scripted server. Its head starts turned 45 degrees
toward the ball, so that its first see shows the ball (53 degrees off the
body). The agent joins a game whose clock already runs, so that its log
dumps the behaviour of every cycle from the first one (the log leaves them
out at clock 1)."""

import math
import os
import re
import unittest

from physics import Params
from one_game import OneGameTest, joined_agent
from scripted_server import PhysicsServer, team_conf

TRACING = os.environ.get("AGENT_TRACE", "1") == "1"

TEAM_CONF = team_conf("Red", {7: "Gideon"}, {"Flat": {
    7: "(M, C, (-10, 0), (-15, 0), (-20, 0), (20, 0), 10, 20, 1, 1, 20, 1, N)"}})
START = (-10.0, 0.0)
BALL = (-4.0, 8.0)
BALL_VELOCITY = (0.0, -1.2)
CYCLES = 30
KICKABLE = Params().kickable


def run_game(directory):
    """One game: the ball starts to roll as the agent comes in; it ends at
    the agent's first kick or CYCLES cycles after the start."""
    with PhysicsServer(play_mode="play_on", start_on_join=False, lifetime=40) as server:
        server.expect_agent("l", 7, *START, body=0.0, neck=45.0)
        server.place_ball(*BALL)
        if not server.wait_until(lambda s: s.time >= 3, timeout=5):
            raise AssertionError("the server's clock does not run")
        with joined_agent(server, directory, "Gideon", "l", 7) as agent:
            server.place_ball(*BALL, *BALL_VELOCITY)
            start = server.time
            server.wait_until(lambda s: s.commands("l", 7, "kick")
                              or s.time > start + CYCLES, timeout=10)
            # One more step, so that the kick's own step is in the history.
            steps = server.steps
            server.wait_until(lambda s: s.steps > steps, timeout=2)
            server.end_game()
            _, stderr = agent.communicate(timeout=15)
        return dict(start=start, returncode=agent.returncode, stderr=stderr,
                    history=server.history(), kicks=server.commands("l", 7, "kick"))


class InterceptTest(OneGameTest):
    TEAM_CONF = TEAM_CONF
    LOG = "Red_07.log"
    play = staticmethod(run_game)

    def rolling(self):
        """The snapshots from the ball's start on, CYCLES of them at most."""
        g = self.game
        return [s for s in g["history"] if g["start"] <= s.time <= g["start"] + CYCLES
                and ("l", 7) in s.players]

    def test_agent_ends_normally(self):
        self.assertEqual(self.game["returncode"], 0, self.game["stderr"])

    def test_ball_comes_within_kick_reach(self):
        def gap(s):
            me = s.players[("l", 7)]
            return math.hypot(s.ball.x - me.x, s.ball.y - me.y)
        snapshots = self.rolling()
        self.assertTrue(snapshots)
        reached = next((s for s in snapshots if gap(s) <= KICKABLE), None)
        self.assertIsNotNone(reached, [(s.time, round(gap(s), 2)) for s in snapshots])

    def test_first_behaviour_is_intercept_ball(self):
        if not TRACING:
            self.skipTest("the behaviour dump is in the tracing log only")
        behaviours = re.findall(r"BEHAVIOUR->([^:\n]*?)(?: :|\n)", self.log)
        self.assertTrue(behaviours)
        self.assertEqual(behaviours[0], "intercept ball", behaviours[:5])

    def test_with_the_ball_in_reach_the_dribble_kicks(self):
        # Once the ball is within reach the decision with the ball takes
        # over; alone on the pitch it chooses the dribble, which kicks.
        kicks = self.game["kicks"]
        self.assertTrue(kicks, "the agent made no kick")
        first = kicks[0]
        self.assertEqual(first.result, "done", first)
        self.assertLessEqual(first.time - self.game["start"], CYCLES, first)
        if not TRACING:
            return
        chosen = re.findall(r"Time:%d BEHAVIOUR->([^:\n]*?)(?: :|\n)" % first.time, self.log)
        self.assertIn("dribble", chosen, first)

if __name__ == "__main__":
    unittest.main()
