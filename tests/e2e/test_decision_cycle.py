"""The decision cycle of the real agent, end to end: before the kick-off it
chooses a behaviour anew in every cycle (it looks around before its first
see, then walks to its kick-off point), its statistics count one free
decision per cycle and none with the ball, the neck follows a ball seen
aside, and a far ball widens the view."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

import field_view
from scripted_server import ScriptedServer, hear_referee, sense_body, team_conf

AGENT = os.environ.get("AGENT_BIN", "agent")
TRACING = os.environ.get("AGENT_TRACE", "1") == "1"

# Both kick-off points at (-10, -20).
TASK_7 = "(M, C, (-10, -20), (-10, -20), (-30, -18), (20, -22), 15, 25, 0.5, 0.8, 0.2, 1, N)"
STEP = 0.1
FIRST_REPORT = 0.2

TIME_STAT = re.compile(r"^(Decide with ball|Decide free     ):.* /\s+(\d+)$", re.M)
NECK = re.compile(r"\(turn_neck (-?\d+\.\d+)\)")


class DecisionCycleTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="agent_cycle_")
        with open(os.path.join(self.dir, "team.conf"), "w") as conf:
            conf.write(team_conf("Red", {7: "Gideon"}, {"Flat": {7: TASK_7}}))

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def play(self, cycles, see_from, pose, ball):
        """Body reports in cycles 1..cycles, from see_from on each followed by
        a see of the given pose (x, y, body) and ball ("((b) dist dir)");
        time_over after the last. Returns (stderr, texts sent, log)."""
        with ScriptedServer(join_reply="(init l 7 before_kick_off)", lifetime=30) as server:
            for t in range(1, cycles + 1):
                at = FIRST_REPORT + STEP * (t - 1)
                server.script(at, sense_body(t))
                if t >= see_from:
                    objects = field_view.seen_objects(*pose, limit=8) + [ball]
                    server.script(at + 0.03, field_view.see(t, objects))
            server.script(FIRST_REPORT + STEP * cycles, hear_referee(cycles, "time_over"))
            done = subprocess.run([AGENT, "-n", "Gideon", "-h", "127.0.0.1",
                                   "-p", str(server.port)],
                                  cwd=self.dir, capture_output=True, text=True, timeout=25)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertTrue(server.wait_for(lambda d: d.text == "(bye)", timeout=3))
            texts = server.texts()
        with open(os.path.join(self.dir, "Red_07.log")) as log:
            return done.stderr, texts, log.read()

    def decisions(self, report):
        counts = {name.strip(): int(n) for name, n in TIME_STAT.findall(report)}
        return counts["Decide with ball"], counts["Decide free"]

    def test_every_cycle_chooses_anew_and_the_neck_follows_the_ball(self):
        cycles = 14
        report, texts, log = self.play(cycles, see_from=6, pose=(-10, 0, 0),
                                       ball="((b) 15 -10)")
        with_ball, free = self.decisions(report)
        self.assertEqual(with_ball, 0, report)
        # One choice per body report; the first cycle may come before one.
        self.assertGreaterEqual(free, cycles - 2, report)
        self.assertLessEqual(free, cycles + 1, report)
        if TRACING:
            self.assertEqual(log.count("!!!!!!!! NEW BEHAVE !!!!!!!!!!!!!\n"), free)
            # Before its first see the agent does not know its direction.
            self.assertIn("Try orients.\n", log)
            self.assertIn("\n observing.\n", log)
            self.assertIn("BEHAVIOUR->init_position", log)
        # 20 m from the kick-off point, it is moved there.
        self.assertIn("(move -10.00 -20.00)", texts)
        # The ball lies 10 degrees to one side: the neck turns to it.
        turns = [abs(float(m.group(1))) for text in texts for m in NECK.finditer(text)]
        self.assertTrue(any(5 <= a <= 15 for a in turns), texts)

    def test_a_far_ball_widens_the_view(self):
        # On the kick-off point the agent watches the ball, 40 m away.
        report, texts, _ = self.play(8, see_from=3, pose=(-10, -20, 0), ball="((b) 40 -10)")
        self.assertIn("(change_view wide high)", texts)
        self.assertNotIn("(move -10.00 -20.00)", texts)


if __name__ == "__main__":
    unittest.main()
