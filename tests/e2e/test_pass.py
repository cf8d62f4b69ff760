"""Two real agents pass: 2 stands at (-10, 0) with the ball at its foot and
7 stands free at (5, 3) facing him, both of the same team, in play_on in the
physics mode of the scripted server. 2 rates 7 as its receiver, chooses
"pass", kicks and says a "P" message naming 7; the server relays it
(quoted; a text over 10 characters would be dropped); 7 hears it, logs
"Pass to me - recv.", takes "receive pass" and turns or dashes toward the
announced point (or intercepts the ball, when it has seen it roll)."""

import math
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from scripted_server import PhysicsServer, team_conf

AGENT = os.environ.get("AGENT_BIN", "agent")
TRACING = os.environ.get("AGENT_TRACE", "1") == "1"

PASSER = (-10.0, 0.0)
RECEIVER = (5.0, 3.0)
# Two opponents. A defender far off the way of the pass: with him the last
# but one (a goalie is assumed in his goal), the offside line lies at his x,
# beyond 7. A forward standing 4 m before 2, off to the side of the pass:
# he makes the dribble worse than the pass.
DEFENDER = (20.0, -8.0)
PRESSER = (-6.0, -1.2)
# A midfielder who passes freely and a forward ahead of him who keeps his
# place wherever the ball is.
TEAM_CONF = team_conf("Red", {2: "Abel", 7: "Gideon"}, {"Flat": {
    2: "(M, C, (-10, 0), (-10, 0), (-20, 0), (-10, 0), 10, 20, 1, 1, 20, 1, N)",
    7: "(F, C, (5, 3), (5, 3), (5, 3), (5, 3), 10, 20, 1, 1, 20, 1, N)"}})
CYCLES = 30
# Seconds between two steps of the clock: the simulator's step.
STEP = 0.1
# The receiver's reaction to the message: cycles allowed after it; the
# game runs two cycles longer, so that the state after it is known.
REACTION = 3

# "P", the receiver, target x and y (two digits each), ball velocity x, y.
PASS_TEXT = re.compile(r"^..P7(\d\d)(\d\d)..$")


def decode_dec2(digits, lo, hi):
    return lo + (hi - lo) * int(digits) / 99


def run_game(directory):
    """One game: both agents join while the clock stands (the test steps
    it, one step every STEP seconds), so that neither moves before the
    other is there; the ball lies at 2's foot from the start. It ends
    REACTION + 2 cycles after the first "P" message, or CYCLES cycles after
    the start."""
    with PhysicsServer(play_mode="play_on", manual=True, right="Blue", lifetime=60) as server:
        server.expect_agent("l", 2, *PASSER, body=0.0)
        server.expect_agent("l", 7, *RECEIVER, body=180.0)
        server.place_player("r", 4, *DEFENDER, body=180.0)
        server.place_player("r", 9, *PRESSER, body=180.0)
        server.place_ball(PASSER[0] + 0.5, PASSER[1])
        agents = []

        def start(name):
            agents.append(subprocess.Popen([AGENT, "-n", name, "-h", "127.0.0.1",
                                            "-p", str(server.port)],
                                           cwd=directory, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.PIPE, text=True))

        def pass_said():
            return [x for x in server.says() if (x.side, x.unum) == ("l", 2)
                    and PASS_TEXT.match(x.text)]

        try:
            # The clock runs a little before the joins, so that the logs dump
            # the behaviour of every cycle (they leave it out at clock 1).
            server.step(3)
            # One after the other: the first join takes number 2.
            start("Abel")
            if not server.wait_until(lambda s: s.joined("l", 2), timeout=5):
                raise AssertionError("2 did not join")
            start("Gideon")
            if not server.wait_until(lambda s: s.joined("l", 7), timeout=5):
                raise AssertionError("7 did not join")
            time.sleep(STEP)
            end = CYCLES
            for _ in range(CYCLES + REACTION + 2):
                server.step()
                time.sleep(STEP)
                said = pass_said()
                if said:
                    end = min(end, said[0].time + REACTION + 2)
                if server.time >= end:
                    break
            server.end_game()
            stderr = [a.communicate(timeout=15)[1] for a in agents]
        finally:
            for a in agents:
                if a.poll() is None:
                    a.kill()
                    a.wait()
        return dict(returncodes=[a.returncode for a in agents], stderr=stderr,
                    says=server.says(), history=server.history(),
                    kicks=server.commands("l", 2, "kick"), receiver=server.commands("l", 7))


class PassTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="agent_pass_")
        with open(os.path.join(cls.dir, "team.conf"), "w") as conf:
            conf.write(TEAM_CONF)
        cls.game = run_game(cls.dir)
        cls.logs = {}
        if TRACING:
            for unum in (2, 7):
                with open(os.path.join(cls.dir, f"Red_{unum:02d}.log")) as log:
                    cls.logs[unum] = log.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def pass_say(self):
        said = [x for x in self.game["says"] if (x.side, x.unum) == ("l", 2)
                and PASS_TEXT.match(x.text)]
        self.assertTrue(said, [(x.time, x.unum, x.text) for x in self.game["says"]])
        return said[0]

    def test_agents_end_normally(self):
        for code, err in zip(self.game["returncodes"], self.game["stderr"]):
            self.assertEqual(code, 0, err)

    def test_the_passer_kicks_and_names_7(self):
        say = self.pass_say()
        kicks = [k for k in self.game["kicks"] if k.result == "done" and k.time <= say.time]
        self.assertTrue(kicks, self.game["kicks"])
        # The message goes out in the cycle of the final kick.
        self.assertEqual(kicks[-1].time, say.time)
        self.assertLessEqual(len(say.text), 10)
        self.assertIn(("l", 7), say.heard_by)
        if TRACING:
            self.assertIn("BEHAVIOUR->pass", self.logs[2])

    def target(self, say):
        """The announced target point of a "P" message."""
        m = PASS_TEXT.match(say.text)
        return decode_dec2(m.group(1), -52.5, 52.5), decode_dec2(m.group(2), -34, 34)

    def test_the_ball_goes_toward_the_announced_point(self):
        say = self.pass_say()
        target = self.target(say)
        after = [s for s in self.game["history"] if s.time == say.time + 1]
        self.assertTrue(after)
        ball = after[-1].ball
        kicked = math.atan2(ball.vy, ball.vx)
        wanted = math.atan2(target[1] - ball.y, target[0] - ball.x)
        self.assertLess(abs(math.remainder(kicked - wanted, 2 * math.pi)), math.radians(10),
                        (ball, target))

    def test_the_receiver_reacts(self):
        say = self.pass_say()
        moves = [c for c in self.game["receiver"] if say.time < c.time <= say.time + REACTION
                 and c.name in ("turn", "dash") and c.result == "done"]
        self.assertTrue(moves, self.game["receiver"])
        if TRACING:
            self.assertIn("Pass to me - recv.", self.logs[7])

    def test_the_receiver_goes_for_the_pass(self):
        """The first cycle of "receive pass" after the message: the point
        announced lies ahead of the receiver's x of -10.5, so it heads for
        it, unless it has seen the kicked ball roll free at its last see,
        when it intercepts. Which of the two depends on whether the
        message came in before or after its own decision in the cycle of
        the kick; the log tells."""
        if not TRACING:
            self.skipTest("the log of the quiet build has no reasoning")
        say = self.pass_say()
        target = self.target(say)
        cycles = self.logs[7].split("\nTick:")
        first = next((c for c in cycles if "BEHAVIOUR->receive pass" in c), None)
        self.assertIsNotNone(first, "no cycle of receive pass")
        self.assertIn("Recv pass: x_valid=1", first)
        if "Intercept." in first:
            self.assertIn("BEHAVIOUR->intercept ball", self.logs[7])
            return
        self.assertIn("X_point.", first)
        go = re.search(r"go_to_xy: called with pos \[\s*(-?[\d.]+),\s*(-?[\d.]+) \]", first)
        self.assertIsNotNone(go, first)
        self.assertAlmostEqual(float(go.group(1)), target[0], delta=0.01)
        self.assertAlmostEqual(float(go.group(2)), target[1], delta=0.01)
        now = int(re.search(r"Time:(\d+) BEHAVIOUR->receive pass", first).group(1))
        moves = [c for c in self.game["receiver"] if c.time >= now
                 and c.name in ("turn", "dash") and c.result == "done"]
        self.assertTrue(moves, self.game["receiver"])
        # The receiver's state before and after it.
        move = moves[0]
        states = {s.step: s.players[("l", 7)] for s in self.game["history"]
                  if ("l", 7) in s.players}
        self.assertIn(move.step + 1, states)
        before, after = states[move.step], states[move.step + 1]

        def off(me, backward=False):
            toward = math.atan2(target[1] - me.y, target[0] - me.x)
            facing = math.radians(me.body) + (math.pi if backward else 0)
            return abs(math.remainder(facing - toward, 2 * math.pi))

        if move.name == "dash":
            self.assertLess(off(before, move.args[0] < 0), math.radians(45), (before, target))
        else:
            self.assertLess(off(after), off(before), (before, after, target))

if __name__ == "__main__":
    unittest.main()
