"""The real agent keeps goal: started as goalie (-g) at (-50, 0) facing the
field, in play_on, it sees a ball roll slowly into its penalty area, goes
for it and catches it ("(catch" on the wire). The referee's
goalie_catch_ball for its side starts "goalie after catch ball": one move
out to (-38, 0), the turn to the field and the wait with the ball, then a
kick (nobody to pass to: "shoot out") and three backward dashes, in the
physics mode of the scripted server. The agent joins a game whose clock
already runs, so that its log dumps the behaviour of every cycle.

Where the goalie may catch is the server's rule, which asks where the ball
lies, not where he stands: standing 0.1 m behind his goal line with the
ball 0.7 m in front of him, inside the area, he catches and the referee
gives him the free kick; standing inside his area with the same ball just
beyond it, he sends no catch (the server would call a catch fault) and
kicks the ball away instead. Nor does he reach for a ball behind him: the
server takes a catch no further round than a quarter turn either way,
from where that ball lies out of the catch, so he kicks it away."""

import math
import os
import re
import tempfile
import unittest

from one_game import OneGameTest, joined_agent
from scripted_server import PhysicsServer, team_conf

TRACING = os.environ.get("AGENT_TRACE", "1") == "1"

TEAM_CONF = team_conf("Red", {1: "Keeper"}, {"Flat": {
    1: "(G, C, (-50, 0), (-50, 0), (-50, 0), (-50, 0), 10, 15, 1, 1, 6, 1, N)"}})
START = (-50.0, 0.0)
# Rolling toward the goalie, to stop about a metre in front of it.
BALL = (-42.0, 2.0)
BALL_VELOCITY = (-0.44, -0.10)
# Cycles allowed for the catch, and after it for the whole sequence (a
# move, a switch, up to 6 turns, 50 waits, the kick, 3 dashes).
CATCH_CYCLES = 40
SEQUENCE_CYCLES = 90
MOVE_TO = (-38.0, 0.0)


def run_game(directory):
    """One game: the ball starts to roll once the goalie has joined; it ends
    three dashes after the goalie's first kick following its catch, or when
    the time allowed has run out."""
    with PhysicsServer(play_mode="play_on", start_on_join=False, lifetime=60) as server:
        server.expect_agent("l", 1, *START, body=0.0, goalie=True)
        server.place_ball(-30.0, 0.0)
        if not server.wait_until(lambda s: s.time >= 3, timeout=5):
            raise AssertionError("the server's clock does not run")
        with joined_agent(server, directory, "Keeper", "l", 1, options=('-g',)) as agent:
            # Two cycles to see the field before the ball moves.
            joined = server.time
            server.wait_until(lambda s: s.time >= joined + 2, timeout=3)
            server.place_ball(*BALL, *BALL_VELOCITY)
            start = server.time

            def caught(s):
                return any(c.result == "done" for c in s.commands("l", 1, "catch"))

            server.wait_until(lambda s: caught(s) or s.time > start + CATCH_CYCLES,
                              timeout=8)

            def backed_off(s):
                kicks = [c for c in s.commands("l", 1, "kick") if c.result == "done"]
                return kicks and len([c for c in s.commands("l", 1, "dash")
                                      if c.step > kicks[0].step]) >= 3

            if caught(server):
                server.wait_until(lambda s: backed_off(s) or s.time > start + CATCH_CYCLES
                                  + SEQUENCE_CYCLES, timeout=15)
                # Two cycles more for the hand-over to the base position.
                steps = server.steps
                server.wait_until(lambda s: s.steps >= steps + 2, timeout=3)
            server.end_game()
            _, stderr = agent.communicate(timeout=15)
        return dict(start=start, returncode=agent.returncode, stderr=stderr,
                    texts=server.texts(), commands=server.commands("l", 1),
                    says=server.says(), modes=server.modes())


# The goalie 0.1 m behind his goal line facing the field, and the ball
# come to rest 0.72 m in front of him (33.7 degrees to his left): inside
# the area, within his catch.
BEHIND_LINE = (-52.6, 0.0)
BALL_IN_AREA = (-52.0, 0.4)
# The goalie 0.2 m inside his area, the ball the same way in front of him
# but 0.5 m beyond the area's line and its ball's edge (x -35.915).
IN_AREA = (-36.2, 0.0)
BALL_BEYOND_AREA = (-35.4, 0.4)
# The goalie inside his area facing the field, the ball at rest 0.9 m
# behind him, 172 degrees to his right: from the quarter turn that the
# server reaches at most, 0.89 m to the side of his catch.
IN_FRONT_OF_GOAL = (-45.0, 0.0)
BALL_BEHIND = (-45.0 + 0.9 * math.cos(math.radians(-172)), 0.9 * math.sin(math.radians(-172)))
# Cycles allowed for the goalie to act on the ball in his reach.
ACT_CYCLES = 15


def run_ball_at_feet(start, ball):
    """One game: the ball at rest at ball before the goalie joins at start,
    facing the field; it ends a few cycles after his first catch or kick."""
    with PhysicsServer(play_mode="play_on", start_on_join=False, lifetime=40) as server:
        server.expect_agent("l", 1, *start, body=0.0, goalie=True)
        server.place_ball(*ball)
        if not server.wait_until(lambda s: s.time >= 3, timeout=5):
            raise AssertionError("the server's clock does not run")
        with tempfile.TemporaryDirectory(prefix="agent_goalie_") as directory:
            with open(os.path.join(directory, "team.conf"), "w") as conf:
                conf.write(TEAM_CONF)
            with joined_agent(server, directory, "Keeper", "l", 1, options=('-g',)) as agent:
                start_time = server.time

                def acted(s):
                    return any(c.result == "done" for c in s.commands("l", 1)
                               if c.name in ("catch", "kick"))

                server.wait_until(lambda s: acted(s) or s.time > start_time + ACT_CYCLES,
                                  timeout=5)
                steps = server.steps
                server.wait_until(lambda s: s.steps >= steps + 3, timeout=3)
                server.end_game()
                _, stderr = agent.communicate(timeout=15)
        return dict(returncode=agent.returncode, stderr=stderr, texts=server.texts(),
                    commands=server.commands("l", 1), modes=server.modes(),
                    goalie=server.player("l", 1))


def body_commands(game):
    return [(c.time, c.name, c.args, c.result) for c in game["commands"]
            if c.name in ("move", "dash", "turn", "kick", "catch")]


class CatchBehindTheGoalLineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.game = run_ball_at_feet(BEHIND_LINE, BALL_IN_AREA)

    def test_catches_the_ball_in_its_area(self):
        catches = [c for c in self.game["commands"] if c.name == "catch"]
        self.assertTrue(catches, body_commands(self.game))
        self.assertEqual(catches[0].result, "done", body_commands(self.game))
        self.assertEqual(catches[0].mode, "play_on")
        # Nothing else of the body before it: he did not step into the area.
        first = self.game["commands"].index(catches[0])
        before = [c.name for c in self.game["commands"][:first]
                  if c.name in ("move", "dash", "kick")]
        self.assertEqual(before, [], body_commands(self.game))

    def test_the_referee_gives_the_free_kick(self):
        modes = [m for _, _, m in self.game["modes"]]
        self.assertIn("free_kick_l", modes)
        self.assertNotIn("catch_fault_l", modes)

    def test_agent_ends_normally(self):
        self.assertEqual(self.game["returncode"], 0, self.game["stderr"])


class NoCatchOfABallBeyondTheAreaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.game = run_ball_at_feet(IN_AREA, BALL_BEYOND_AREA)

    def test_sends_no_catch(self):
        self.assertFalse([t for t in self.game["texts"] if t.startswith("(catch")],
                         body_commands(self.game))
        self.assertNotIn("catch_fault_l", [m for _, _, m in self.game["modes"]])

    def test_kicks_the_ball_away_instead(self):
        kicks = [c for c in self.game["commands"] if c.name == "kick" and c.result == "done"]
        self.assertTrue(kicks, body_commands(self.game))
        self.assertEqual(kicks[0].mode, "play_on")

    def test_agent_ends_normally(self):
        self.assertEqual(self.game["returncode"], 0, self.game["stderr"])


class NoCatchOfABallBehindTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.game = run_ball_at_feet(IN_FRONT_OF_GOAL, BALL_BEHIND)

    def test_reaches_no_further_round_than_the_server(self):
        catches = [c for c in self.game["commands"] if c.name == "catch"]
        self.assertFalse([c for c in catches if abs(float(c.args[0])) > 90],
                         body_commands(self.game))

    def test_kicks_the_ball_away_first(self):
        # The kick may bring the ball round in front of him, to be caught.
        body = [c for c in self.game["commands"]
                if c.name in ("move", "dash", "turn", "kick", "catch")]
        self.assertTrue(body, body_commands(self.game))
        self.assertEqual((body[0].name, body[0].result, body[0].mode), ("kick", "done", "play_on"),
                         body_commands(self.game))

    def test_agent_ends_normally(self):
        self.assertEqual(self.game["returncode"], 0, self.game["stderr"])


class GoalieTest(OneGameTest):
    TEAM_CONF = TEAM_CONF
    LOG = "Red_01.log"
    play = staticmethod(run_game)

    def catch(self):
        """The catch that the server executed."""
        done = [c for c in self.game["commands"] if c.name == "catch" and c.result == "done"]
        self.assertTrue(done, [(c.time, c.name, c.args, c.result) for c in self.game["commands"]])
        return done[0]

    def after_catch(self):
        """The body commands from the catch on, in their order."""
        catch = self.catch()
        return [c for c in self.game["commands"] if c.step > catch.step
                and c.name in ("move", "dash", "turn", "kick", "catch")]

    def test_agent_ends_normally(self):
        self.assertEqual(self.game["returncode"], 0, self.game["stderr"])

    def test_joins_as_goalie(self):
        self.assertTrue(any(t.startswith("(init Red") and "(goalie)" in t
                            for t in self.game["texts"]), self.game["texts"][:3])

    def test_catches_the_ball_in_its_area(self):
        self.assertTrue(any(t.startswith("(catch") for t in self.game["texts"]))
        catch = self.catch()
        self.assertEqual(catch.mode, "play_on")
        self.assertIn((catch.step, catch.time, "free_kick_l"),
                      [(s, t, m) for s, t, m in self.game["modes"]])

    def test_one_move_out_then_a_kick(self):
        later = self.after_catch()
        moves = [c for c in later if c.name == "move"]
        self.assertEqual(len(moves), 1, [(c.time, c.name, c.args, c.result) for c in later])
        self.assertEqual(moves[0].result, "done")
        self.assertAlmostEqual(float(moves[0].args[0]), MOVE_TO[0], places=2)
        self.assertAlmostEqual(float(moves[0].args[1]), MOVE_TO[1], places=2)
        kicks = [c for c in later if c.name == "kick"]
        self.assertTrue(kicks, [(c.time, c.name, c.args) for c in later])
        self.assertGreater(kicks[0].step, moves[0].step)
        self.assertEqual(kicks[0].result, "done")
        # The ball held for the wait: nothing but turns between move and kick.
        between = [c.name for c in later if moves[0].step < c.step < kicks[0].step]
        self.assertEqual(set(between) - {"turn"}, set(), between)

    def test_three_backward_dashes_after_the_kick(self):
        later = self.after_catch()
        kick = next(c for c in later if c.name == "kick")
        following = [c for c in later if c.step > kick.step][:3]
        self.assertEqual([c.name for c in following], ["dash"] * 3,
                         [(c.time, c.name, c.args) for c in following])
        for dash in following:
            self.assertLess(float(dash.args[0]), 0, dash)

    def test_behaviours_in_the_log(self):
        if not TRACING:
            self.skipTest("the behaviour dump is in the tracing log only")
        behaviours = re.findall(r"BEHAVIOUR->([^:\n]*?)(?: :|\n)", self.log)
        self.assertIn("goalie after catch ball", behaviours)
        after = behaviours[behaviours.index("goalie after catch ball"):]
        self.assertIn("goalie base position", after)
        for line in ("After_catch: init stage.", "After_catch: move.",
                     "After_catch: switch stage to 3.", "After_catch: dashing."):
            self.assertIn(line, self.log)


if __name__ == "__main__":
    unittest.main()
