"""A whole team, end to end: scripts/start-team starts the eleven players of
team.conf against the scripted server's physics mode, with eleven opponents
standing at fixed places, and they play from the kick-off to time_over.
Before a kick-off that never comes, with two decision cycles in many a
step, every player takes up its kick-off point by the server's rule of one
body command per step. A long game (the quiet build only) watches the
players' memory."""

import math
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from scripted_server import PhysicsServer

AGENT = os.environ.get("AGENT_BIN", "agent")
TRACING = os.environ.get("AGENT_TRACE", "1") == "1"
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
START_TEAM = os.path.join(ROOT, "scripts", "start-team")

TEAM = "Meridian"   # team.conf's team
# The opponents' places in their own half (global frame), a 4-4-2.
OPPONENTS = [(50, 0), (36, -24), (36, -8), (36, 8), (36, 24),
             (20, -25), (20, -8), (20, 8), (20, 25), (8, -6), (8, 6)]

# The report as each player's log holds it.
NOT_IN_TIME = re.compile(r"^NotInTime commands : (.*)$", re.M)
DECISIONS = re.compile(r"^(Decide with ball|Decide free     ):.* /\s+(\d+)$", re.M)


def place_opponents(server, side):
    """The eleven opponents on the other side, facing the agents' goal."""
    for unum, (x, y) in enumerate(OPPONENTS, start=1):
        gx, body = (x, 180) if side == "r" else (-x, 0)
        server.place_player(side, unum, gx, y, body=body, goalie=unum == 1, team="Rivals")


class TeamTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="agent_team_")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_eleven_players_play_a_game_to_its_end(self):
        cycles = 300
        with PhysicsServer(step_ms=100, left=TEAM, right="Rivals", kick_off_after=40,
                           end_time=cycles, lifetime=cycles * 0.1 + 60, history=False) as server:
            place_opponents(server, "r")
            env = dict(os.environ, AGENT_BIN=AGENT, TEAM_DIR=self.dir)
            done = subprocess.run([START_TEAM, "127.0.0.1", str(server.port)], env=env,
                                  capture_output=True, text=True, timeout=cycles * 0.1 + 60)
            modes = [mode for _, _, mode in server.modes()]
            kicks = [c for c in server.commands(side="l", name="kick")
                     if c.mode == "play_on" and c.result == "done"]
        console = done.stdout + done.stderr
        self.assertEqual(done.returncode, 0, console[-3000:])
        # The console tells of each player once as it starts and once as it
        # ends, and last of the whole team; each player's own output, its
        # end-of-game report among it, is in a file of its own.
        names = [name for _, name in team_conf_players(os.path.join(ROOT, "team.conf"))]
        lines = done.stdout.splitlines()
        for number, name in enumerate(names, start=1):
            output = os.path.join(self.dir, "logs", f"{name}.out")
            self.assertIn(f"start-team: started {name} (number {number}), output in {output}",
                          lines)
            self.assertIn(f"start-team: {name} (number {number}) ended with status 0", lines)
            with open(output) as report:
                self.assertEqual(report.read().count(" termination ok.\n"), 1, name)
        self.assertEqual(lines[-1], "start-team: all 11 players ended well")
        self.assertNotIn("termination ok.", console)
        with_ball, free = [], []
        for unum in range(1, 12):
            with open(os.path.join(self.dir, "logs", f"{TEAM}_{unum:02d}.log")) as log:
                text = log.read()
            self.assertIn("<<<<<<<<<<<<<< POST GAME STAT >>>>>>>>>>>>>>>>>>", text)
            # Every command the player sent was carried out in its cycle, but
            # for the odd kick the server finds out of reach: the player sees
            # the ball's distance in steps of 0.1 m and takes a ball within
            # 1.1 m as in reach where the server's reach is 1.085 m, and a
            # teammate's kick in the same cycle may have moved the ball. The
            # tracing build writes its whole reasoning each cycle and may also
            # miss the odd step on a busy machine.
            counts = NOT_IN_TIME.findall(text)
            self.assertEqual(len(counts), 1, unum)
            missed = dict(re.findall(r"(\w+)=(\d+)", counts[0]))
            kicks_missed = int(missed.pop("kick"))
            others_missed = sum(int(n) for n in missed.values())
            self.assertLessEqual(kicks_missed, 5, (unum, counts[0]))
            self.assertLessEqual(others_missed, 3 if TRACING else 0, (unum, counts[0]))
            decisions = {name.strip(): int(n) for name, n in DECISIONS.findall(text)}
            with_ball.append(decisions["Decide with ball"])
            free.append(decisions["Decide free"])
        # Every player chose its behaviours; someone had the ball.
        self.assertTrue(all(n > 0 for n in free), free)
        self.assertTrue(any(n > 0 for n in with_ball), with_ball)
        self.assertIn("play_on", modes)
        self.assertTrue(kicks, "no kick in play_on")

    def test_before_the_kick_off_every_player_reaches_its_point_one_body_command_a_step(self):
        # A see right after every body report starts a cycle at once; a see
        # of the view rate later in the step starts a second one.
        body = ("move", "dash", "turn", "kick", "catch")
        points = kick_off_points(os.path.join(ROOT, "team.conf"), "Flat442")
        with PhysicsServer(step_ms=100, left=TEAM, right="Rivals", see_after_body=True,
                           lifetime=60, history=False) as server:
            place_opponents(server, "r")
            env = dict(os.environ, AGENT_BIN=AGENT, TEAM_DIR=self.dir)
            team = subprocess.Popen([START_TEAM, "127.0.0.1", str(server.port)], env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            try:
                everyone = server.wait_until(
                    lambda s: all(s.joined("l", n) for n in points), timeout=20)
                self.assertTrue(everyone, server.joined())
                joined_at = server.steps
                self.assertTrue(server.wait_until(lambda s: s.steps >= joined_at + 40, timeout=20))
                places = {n: server.player("l", n) for n in points}
                self.assertEqual(server.play_mode, "before_kick_off")
                steps = server.steps
                server.end_game()
                report, _ = team.communicate(timeout=30)
            finally:
                if team.poll() is None:
                    team.kill()
                    team.communicate()
            commands = server.commands(side="l")
        self.assertEqual(team.returncode, 0, report[-3000:])
        # The server took the first body command of each step; a second one
        # of the same step ("slot") would have been lost.
        lost = [(c.unum, c.step, c.name) for c in commands if c.name in body and c.result == "slot"]
        self.assertEqual(lost, [])
        # Two cycles did fall into one step: before its point a player
        # chooses anew in every cycle, and some chose more often than the
        # server stepped while they played.
        decisions = []
        for n in points:
            with open(os.path.join(self.dir, "logs", f"{TEAM}_{n:02d}.log")) as log:
                found = {name.strip(): int(k) for name, k in DECISIONS.findall(log.read())}
            decisions.append(found["Decide free"])
        self.assertGreater(max(decisions), steps, decisions)
        for n, (x, y) in points.items():
            here = places[n]
            self.assertLess(math.hypot(here.x - x, here.y - y), 0.1, (n, here.x, here.y, x, y))

    @unittest.skipIf(TRACING, "the long game runs in the quiet build")
    def test_memory_stays_flat_in_a_long_game(self):
        cycles, step_ms, sample_every = 6000, 20, 500
        names = [f"P{n}" for n in range(1, 12)]
        shutil.copy(os.path.join(ROOT, "team.conf"), self.dir)
        resident = {}  # unum -> [(cycle, kB)]
        with PhysicsServer(step_ms=step_ms, left="Rivals", right=TEAM, kick_off_after=20,
                           end_time=cycles, lifetime=cycles * 0.05 + 120,
                           history=False) as server:
            place_opponents(server, "l")
            players = []
            for number, name in team_conf_players(os.path.join(self.dir, "team.conf")):
                options = ["-g"] if number == 1 else []
                players.append(subprocess.Popen(
                    [AGENT, "-n", name, "-h", "127.0.0.1", "-p", str(server.port)] + options,
                    cwd=self.dir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
                time.sleep(0.05)
            next_sample = 1000
            deadline = time.monotonic() + cycles * 0.05 + 100
            while any(p.poll() is None for p in players) and time.monotonic() < deadline:
                if server.time >= next_sample:
                    for n, p in enumerate(players, start=1):
                        kb = resident_kb(p.pid)
                        if kb is not None:
                            resident.setdefault(n, []).append((next_sample, kb))
                    next_sample += sample_every
                time.sleep(0.05)
            statuses = [p.wait(timeout=20) for p in players]
        self.assertEqual(statuses, [0] * 11)
        self.assertEqual(len(resident), 11)
        for n, samples in resident.items():
            base = samples[0][1]
            self.assertGreater(len(samples), 5, samples)
            for cycle, kb in samples:
                self.assertLessEqual(kb - base, 256, f"player {n} at cycle {cycle}: {samples}")


def team_conf_players(path):
    """(number, name) of each line of [Players]."""
    players, section = [], None
    with open(path) as conf:
        for line in conf:
            line = "".join(line.split())
            if line.startswith("["):
                section = line
            elif section == "[Players]" and line and not line.startswith("#"):
                digits = len(line) - len(line.lstrip("0123456789"))
                players.append((int(line[:digits]), line[digits:]))
    return players


def kick_off_points(path, formation):
    """{number: (x, y)} of each player's own kick-off point in a formation of
    team.conf: the first point of its task line."""
    points, section = {}, None
    with open(path) as conf:
        for line in conf:
            line = "".join(line.split())
            if line.startswith("["):
                section = line
            elif section == f"[{formation}]" and line and not line.startswith("#"):
                number, task = line.split("=", 1)
                x, y = re.match(r"\(\w,\w,\((-?[\d.]+),(-?[\d.]+)\)", task).groups()
                points[int(number)] = (float(x), float(y))
    return points


def resident_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        return None
    return None


if __name__ == "__main__":
    unittest.main()
