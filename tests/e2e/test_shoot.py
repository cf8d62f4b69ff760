"""The real agent shoots: in play_on, alone in front of the opponent goal
with the ball at its foot, it rates the shot 1 (no goalie, the goal mouth
seen), chooses "shoot" and puts the ball into the goal mouth within a few
cycles, in the physics mode of the scripted server. The agent joins a game
whose clock already runs, so that its log dumps the behaviour of every
cycle from the first one (the log leaves them out at clock 1)."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from scripted_server import PhysicsServer, team_conf

AGENT = os.environ.get("AGENT_BIN", "agent")
TRACING = os.environ.get("AGENT_TRACE", "1") == "1"

# A forward whose Shootable is 20 m.
TEAM_CONF = team_conf("Red", {7: "Gideon"}, {"Flat": {
    7: "(F, C, (-10, 0), (-15, 0), (20, 0), (40, 0), 15, 25, 0.5, 0.8, 20, 1, N)"}})
GOAL_LINE = 52.5
HALF_GOAL = 7.01
CYCLES = 15


class ShootTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="agent_shoot_")
        with open(os.path.join(self.dir, "team.conf"), "w") as conf:
            conf.write(TEAM_CONF)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_alone_before_the_goal_it_scores(self):
        with PhysicsServer(play_mode="play_on", start_on_join=False, lifetime=30) as server:
            server.expect_agent("l", 7, 47.0, 3.0, body=0.0)
            server.place_ball(47.5, 3.0)
            self.assertTrue(server.wait_until(lambda s: s.time >= 3, timeout=5))
            agent = subprocess.Popen([AGENT, "-n", "Gideon", "-h", "127.0.0.1",
                                      "-p", str(server.port)],
                                     cwd=self.dir, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
            try:
                server.wait_until(lambda s: s.ball().x > GOAL_LINE or s.time > CYCLES + 10,
                                  timeout=10)
                server.end_game()
                _, stderr = agent.communicate(timeout=15)
            finally:
                if agent.poll() is None:
                    agent.kill()
                    agent.wait()
            history = server.history()
            modes = server.modes()
        self.assertEqual(agent.returncode, 0, stderr)

        joined = next(s.time for s in history if ("l", 7) in s.players)
        crossed = next((i for i, s in enumerate(history) if s.ball.x > GOAL_LINE), None)
        self.assertIsNotNone(crossed, [(s.time, s.ball) for s in history])
        self.assertGreater(crossed, 0)
        before, after = history[crossed - 1].ball, history[crossed].ball
        self.assertLessEqual(history[crossed].time - joined, CYCLES)
        y = before.y + (after.y - before.y) * (GOAL_LINE - before.x) / (after.x - before.x)
        self.assertLess(abs(y), HALF_GOAL, (before, after))
        self.assertIn("goal_l", [m for _, _, m in modes])

        if not TRACING:
            return
        with open(os.path.join(self.dir, "Red_07.log")) as log:
            text = log.read()
        self.assertRegex(text, re.compile(r"BEHAVIOUR->shoot :  on vector \(.*\) mode std"))


if __name__ == "__main__":
    unittest.main()
