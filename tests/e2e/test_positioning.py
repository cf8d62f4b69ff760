"""The agent without the ball against the physics mode: before the kick-off
it moves once onto its team.conf point and turns to the ball; in play it
finds a ball it has never seen; and it follows the ball to its formation
position, settling where its log says it is going."""

import math
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import physics
from scripted_server import PhysicsServer

AGENT = os.environ.get("AGENT_BIN", "agent")
TRACING = os.environ.get("AGENT_TRACE", "1") == "1"

TEAM_CONF = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "team.conf")
NAME = "Gideon"            # player 7 of team.conf: (M, C), kick-off points
OWN_KICK_OFF = (-10.0, -8.0)   # (-10, -8) ours, (-12, -8) theirs
OPP_KICK_OFF = (-12.0, -8.0)
LOG = "Meridian_07.log"
NO_STALL = physics.ALL_RULES - {"stall"}


def bearing_error(player, ball):
    """Degrees between the player's body and the direction to the ball."""
    to_ball = math.degrees(math.atan2(ball.y - player.y, ball.x - player.x))
    return abs(math.remainder(player.body - to_ball, 360.0))


def own_frame(side, x, y):
    """A point of the own frame in the global one."""
    return (x, y) if side == "l" else (-x, -y)


class PositioningTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="agent_positioning_")
        shutil.copy(TEAM_CONF, os.path.join(self.dir, "team.conf"))
        self.agent = None

    def tearDown(self):
        if self.agent and self.agent.poll() is None:
            self.agent.kill()
            self.agent.wait()
        shutil.rmtree(self.dir, ignore_errors=True)

    def start_agent(self, server):
        self.agent = subprocess.Popen([AGENT, "-n", NAME, "-h", "127.0.0.1",
                                       "-p", str(server.port)],
                                      cwd=self.dir, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, text=True)

    def finish(self, server):
        """Ends the game; the agent ends by itself."""
        server.end_game()
        _, err = self.agent.communicate(timeout=10)
        self.assertEqual(self.agent.returncode, 0, err)

    def snapshots_of(self, server, side):
        """(step, player, ball) after every step that had the agent."""
        return [(s.step, s.players[(side, 7)], s.ball) for s in server.history()
                if (side, 7) in s.players]

    # (a) One move onto the kick-off point, then the body turns to the ball.
    def test_before_kick_off_one_move_to_the_point_then_faces_the_ball(self):
        for side in ("l", "r"):
            with self.subTest(side=side):
                point = own_frame(side, *(OWN_KICK_OFF if side == "l" else OPP_KICK_OFF))
                start = own_frame(side, -20.0, -36.0)
                with PhysicsServer(play_mode="before_kick_off", lifetime=40) as server:
                    # Off the pitch, facing its own goal line: the ball at
                    # the centre lies behind it.
                    server.expect_agent(side, 7, *start, body=180.0 if side == "l" else 0.0)
                    server.place_ball(0.0, 0.0)
                    self.start_agent(server)
                    moved = lambda s: s.commands(side, 7, name="move")
                    self.assertTrue(server.wait_until(moved, timeout=15))
                    move_step = moved(server)[0].step
                    self.assertTrue(server.wait_until(lambda s: s.steps >= move_step + 20,
                                                      timeout=10))
                    self.finish(server)
                    moves = server.commands(side, 7, name="move")
                    # from the step that carried out the move on
                    after = [(step, p, b) for step, p, b in self.snapshots_of(server, side)
                             if p.counts["move"] >= 1]
                self.assertEqual(len(moves), 1, moves)
                self.assertEqual(moves[0].result, "done", moves)
                _, there, _ = after[0]
                self.assertLess(math.hypot(there.x - point[0], there.y - point[1]), 0.01,
                                (there, point))
                errors = [(step - after[0][0], bearing_error(p, b)) for step, p, b in after]
                facing = [n for n, e in errors if e <= 3.0]
                self.assertTrue(facing and facing[0] <= 15, errors)
                # and it keeps facing the ball, standing on the point
                self.assertLessEqual(errors[-1][1], 3.0, errors)
                _, last, _ = after[-1]
                self.assertLess(math.hypot(last.x - point[0], last.y - point[1]), 0.01)

    # (b) A ball behind the agent that it has never seen.
    def test_in_play_finds_a_ball_it_never_saw(self):
        with PhysicsServer(play_mode="play_on", rules=NO_STALL, lifetime=40) as server:
            server.expect_agent("l", 7, -10.0, 0.0, body=0.0)
            server.place_ball(-25.0, 0.0)
            self.start_agent(server)
            self.assertTrue(server.wait_until(lambda s: s.steps >= 30, timeout=15))
            self.finish(server)
            seen = self.snapshots_of(server, "l")
        first = seen[0][0]
        errors = [(step - first, bearing_error(p, b)) for step, p, b in seen]
        facing = [n for n, e in errors if e <= 3.0]
        self.assertTrue(facing and facing[0] <= 20, errors)

    # (c) The ball with a teammate at it, first in the own half, then in the
    # opponent half: the agent settles each time where its log says it goes.
    def test_follows_the_ball_to_its_formation_position(self):
        with PhysicsServer(play_mode="play_on", rules=NO_STALL, lifetime=60) as server:
            server.expect_agent("l", 7, -10.0, -8.0, body=180.0)
            server.place_ball(-20.0, 0.0)
            server.place_player("l", 9, -20.4, 0.0, body=0.0)
            self.start_agent(server)
            first = self.settle(server, after=server.steps + 5)
            server.place_ball(20.0, 0.0)
            server.place_player("l", 9, 19.6, 0.0, body=0.0)
            second = self.settle(server, after=server.steps + 5)
            self.finish(server)
        (t1, p1), (t2, p2) = first, second
        self.assertGreaterEqual(p2.x - p1.x, 15.0, (p1, p2))
        if not TRACING:
            return
        with open(os.path.join(self.dir, LOG)) as log:
            targets = self.targets(log.read())
        for t, p in (first, second):
            target = next((xy for when, xy in reversed(targets) if when <= t), None)
            self.assertIsNotNone(target, t)
            self.assertLess(math.hypot(p.x - target[0], p.y - target[1]), 2.0, (t, p, target))

    def settle(self, server, after, timeout=30):
        """(clock, state) once the agent has stood still for 10 steps."""
        def still(s):
            if s.steps < after + 10:
                return False
            recent = [p for _, p, _ in self.snapshots_of(s, "l")[-10:]]
            return all(math.hypot(p.x - recent[0].x, p.y - recent[0].y) < 0.3 for p in recent)
        self.assertTrue(server.wait_until(still, timeout=timeout),
                        [(p.x, p.y) for _, p, _ in self.snapshots_of(server, "l")[-20:]])
        return server.time, server.player("l", 7)

    @staticmethod
    def targets(text):
        """(cycle, target) of every positioning behaviour dump in the log."""
        found = re.finditer(r"Time:(\d+) BEHAVIOUR->[^:\n]*: to \[\s*(-?\d+\.\d+),\s*(-?\d+\.\d+) \]",
                            text)
        return [(int(m.group(1)), (float(m.group(2)), float(m.group(3)))) for m in found]


if __name__ == "__main__":
    unittest.main()
