"""The world model from what the agent sees, end to end: the pose it finds
from a see of a known pose, and the switch to the formation named like the
opponent team."""

import math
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

FLAT_7 = "(M, L, (-10, -20), (-8, -15), (-30, -18), (20, -22), 15, 25, 0.5, 0.8, 0.2, 1, Y)"
RIVALS_7 = "(M, C, (-15, 5), (-5, 0), (-25, 8), (10, 3), 12, 22, 0.4, 0.7, 0.3, 1, Y)"

LOC = re.compile(r"Loc\(\s*(-?\d+\.\d),\s*(-?\d+\.\d),\s*(-?\d+\.\d)\)")


class WorldSeeTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="agent_see_")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def write_conf(self, names=None):
        with open(os.path.join(self.dir, "team.conf"), "w") as conf:
            conf.write(team_conf("Red", {7: "Gideon"},
                                 {"Flat": {7: FLAT_7}, "Rivals": {7: RIVALS_7}}, names))

    def play(self, reply, script, end_at, end_time):
        """Runs the agent through the script (seconds after the join, text),
        ends the game by time_over (of cycle end_time) at end_at; returns
        the log text."""
        with ScriptedServer(join_reply=reply, lifetime=20) as server:
            for at, text in script:
                server.script(at, text)
            server.script(end_at, hear_referee(end_time, "time_over"))
            done = subprocess.run([AGENT, "-n", "Gideon", "-h", "127.0.0.1",
                                   "-p", str(server.port)],
                                  cwd=self.dir, capture_output=True, text=True, timeout=15)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertTrue(server.wait_for(lambda d: d.text == "(bye)", timeout=3))
        with open(os.path.join(self.dir, "Red_07.log")) as log:
            return log.read()

    @unittest.skipUnless(TRACING, "the field dump is debug trace")
    def test_pose_from_a_see_in_the_field_dump(self):
        self.write_conf()
        cases = [
            # side, x, y, body, neck (degrees), view width
            ("l", -20.0, 10.0, 30.0, 0.0, "normal"),
            ("r", 15.0, -5.0, -120.0, 25.0, "normal"),
            ("l", 40.0, -25.0, 160.0, -40.0, "wide"),
        ]
        for side, x, y, body, neck, view in cases:
            with self.subTest(side=side, x=x, y=y, body=body):
                objects = field_view.seen_objects(x, y, body, neck, side, view, limit=6)
                see = field_view.see(3, objects)
                log = self.play(f"(init {side} 7 before_kick_off)",
                                [(0.2, sense_body(3, head_angle=round(neck),
                                                  view=("high", view))),
                                 (0.3, see)], end_at=0.6, end_time=3)
                at_see = log.index("Recv:-------------------------------------------------------\n"
                                   + see + "\n")
                dump = log.index("................... Field at time = ", at_see)
                agent = log.index("Agent->", dump)
                found = LOC.search(log, agent, log.index("\n", agent))
                self.assertIsNotNone(found, log[agent:agent + 200])
                got_x, got_y, got_body = map(float, found.groups())
                self.assertLess(math.hypot(got_x - x, got_y - y), 1.5, found.group(0))
                self.assertLess(abs(field_view.wrap_degrees(got_body - body)), 2.0,
                                found.group(0))

    def test_opponent_team_name_selects_its_formation(self):
        self.write_conf(["Flat", "Flat", "Rivals", "Flat", "Flat"])
        first = field_view.see(3, field_view.seen_objects(-20, 10, 30, limit=4)
                               + ['((p "Rivals" 4) 12.2 5)'])
        later = field_view.see(5, field_view.seen_objects(-20, 10, 30, limit=4)
                               + ['((p "Others" 9) 8.2 -3)'])
        log = self.play("(init l 7 before_kick_off)",
                        [(0.2, sense_body(3)), (0.3, first),
                         (0.5, sense_body(5)), (0.6, later)], end_at=0.9, end_time=5)
        switch = ("Opponent teamname - <Rivals>, search special formation\n"
                  "Formation[0] - Flat\n"
                  "Formation[1] - Flat\n"
                  "Formation[2] - Rivals\n"
                  "Set formation:\n"
                  "[[[[[[[[[[[[ FORMATION ]]]]]]]]]]]]]]]]\n"
                  "Formation <Rivals>\n"
                  "Defence pos : ( ")
        self.assertEqual(log.count(switch), 1, log)
        dump = log[log.index(switch):]
        self.assertIn("IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII\n", dump)
        # The name is learnt once: the later see switches nothing.
        self.assertEqual(log.count("Opponent teamname - <"), 1, log)
        self.assertEqual(log.count("Set formation:\n"), 1, log)
        if not TRACING:
            self.assertEqual(log.count("[[[[[[[[[[[[ FORMATION ]]]]]]]]]]]]]]]]\n"), 1, log)
            self.assertNotIn("Others", log)
        if TRACING:
            # the switch comes with the first see, before the later one arrives
            self.assertLess(log.index(switch), log.index(later))


if __name__ == "__main__":
    unittest.main()
