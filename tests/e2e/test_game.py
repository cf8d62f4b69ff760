"""A whole scripted game at a simulator step of 20 ms, from the join to
time_over: the server's parameters take effect, the cycle keeps pace with
the body reports, and the game ends with the bye and the report."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

import field_view
from scripted_server import ScriptedServer, hear_referee, sense_body, team_conf

AGENT = os.environ.get("AGENT_BIN", "agent")
PROBE = os.environ.get("AGENT_PROBE_BIN", "agent_probe")
TRACING = os.environ.get("AGENT_TRACE", "1") == "1"

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures",
                       "datagrams-v7.txt")
SIM_STEP_POSITION = 71   # wire position of the simulator step, in milliseconds
STEP = 0.02              # seconds
CYCLES = 50
FIRST_REPORT = 0.2       # seconds after the join
TURN = "(turn 28.65)"    # the probe's command of every cycle


def fixture_datagrams(kind):
    """Texts of the recorded datagrams of one kind sent to the first client."""
    texts = []
    with open(FIXTURE) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            _, client, _, text = line.rstrip("\n").split(" ", 3)
            if client == "probe" and text.startswith("(" + kind + " "):
                texts.append(text)
    return texts


def server_param_with_step(milliseconds):
    text = fixture_datagrams("server_param")[0]
    values = text[len("(server_param "):-1].split(" ")
    assert values[SIM_STEP_POSITION - 1] == "100", values[SIM_STEP_POSITION - 1]
    values[SIM_STEP_POSITION - 1] = str(milliseconds)
    return "(server_param " + " ".join(values) + ")"


SERVER_PARAM = server_param_with_step(20)


def stamina_at(t):
    return 4000 - 10 * t


def game_script():
    """(seconds after the join, text) of the whole game."""
    script = [(0.0, SERVER_PARAM)]
    script += [(0.0, text) for text in fixture_datagrams("player_param")]
    script += [(0.0, text) for text in fixture_datagrams("player_type")]
    for t in range(1, CYCLES + 1):
        at = FIRST_REPORT + STEP * (t - 1)
        script.append((at, sense_body(t, stamina=stamina_at(t), effort=1,
                                      speed=(0.1 * (t % 3), 0), head_angle=0)))
        if t % 2 == 0:
            x = -10.0 + 0.05 * t
            script.append((at + 0.004, field_view.see(
                t, field_view.seen_objects(x, 0.0, 0.0, limit=5) + ["((b) 8.2 10)"])))
        if t == 6:
            script.append((at + 0.002, hear_referee(t, "kick_off_l")))
        if t == 10:
            script.append((at + 0.002, hear_referee(t, "play_on")))
        if t == 20:
            script.append((at + 0.002, f'(hear {t} 45 "Kcball")'))
    # between the last report's cycle (12 ms after it) and the next of the
    # period (72 ms), so that even a late one is answered
    script.append((FIRST_REPORT + STEP * (CYCLES - 1) + 0.04, hear_referee(CYCLES, "time_over")))
    return script


class GameTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="agent_game_")
        with open(os.path.join(self.dir, "team.conf"), "w") as conf:
            conf.write(team_conf("Red", {7: "Gideon"}, {"Flat": {
                7: "(M, L, (-10, -20), (-8, -15), (-30, -18), (20, -22), 15, 25, 0.5, 0.8, 0.2, 1, Y)"}}))

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def play(self, binary):
        """Plays the game; returns (completed process, datagrams of the agent, log)."""
        log_name = os.path.join(self.dir, "Red_07.log")
        if os.path.exists(log_name):
            os.remove(log_name)  # the log of an earlier game would be appended to
        with ScriptedServer(join_reply="(init l 7 before_kick_off)", player_port=True,
                            lifetime=25) as server:
            for at, text in game_script():
                server.script(at, text)
            done = subprocess.run([binary, "-n", "Gideon", "-h", "127.0.0.1",
                                   "-p", str(server.port)],
                                  cwd=self.dir, capture_output=True, text=True, timeout=20)
            server.wait_for(lambda d: d.text == "(bye)", timeout=3)
            received = server.received()
        with open(log_name) as log:
            return done, received, log.read()

    def test_game_from_join_to_time_over(self):
        for binary in (AGENT, PROBE):
            with self.subTest(binary=os.path.basename(binary)):
                done, received, log = self.play(binary)
                texts = [d.text for d in received]
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(texts[0], "(init Red (version 7.000))")
                self.assertEqual(texts[-1], "(bye)")
                self.assertEqual(texts.count("(bye)"), 1)
                # after the join reply everything goes to the server's own port
                self.assertTrue(all(d.to_player_port for d in received[1:]), texts[:5])

                err = done.stderr
                self.assertIn("Gideon (#7) termination ok.\n"
                              f"Stamina = {stamina_at(CYCLES):.2f}, effort = 1.0000", err)
                self.assertIn("All sends ", err)
                self.assertIn("\nSended   : kick=", err)

                self.assertIn("<<<<<<<<<<<<<< POST GAME STAT >>>>>>>>>>>>>>>>>>\n"
                              "Params: simstep=20 ms, pause_after_sense=12 ms, kickable=", log)
                self.assertTrue(log.endswith(
                    "<<<<<<<<<<<<<< TERMINATION >>>>>>>>>>>>>>>>>>\n\n"), log[-300:])
                self.assertEqual(log.count(
                    "RecvServerParam:-------------------------------------------------------\n"
                    + SERVER_PARAM + "\n"), 1)
                # 0.61 of 20 ms, once, before the report
                timer = "Set_timer(pause_after_sense): 0 s 12 ms\n"
                self.assertEqual(log.count(timer), 1)
                self.assertEqual(log.count("Set_timer(pause_after_sense): "), 1)
                self.assertLess(log.index("RecvServerParam:"), log.index(timer))
                self.assertLess(log.index(timer), log.index("POST GAME STAT"))
                if not TRACING:
                    # nothing of the debug trace, only the lines of both builds
                    self.assertNotIn("Recv:---", log)
                    self.assertNotIn("Field at time", log)

                if binary == PROBE:
                    turns = texts.count(TURN)
                    # about one cycle per body report; the bounds allow for a
                    # loaded machine that merges or delays some of them
                    self.assertGreater(turns, CYCLES * 0.6, texts)
                    self.assertLess(turns, CYCLES * 1.4, texts)
                    sended = re.search(r"Sended   : .* turn=\s*(\d+)", err)
                    self.assertIsNotNone(sended, err)
                    self.assertEqual(int(sended.group(1)), turns, err)
                    # The cycles know the body reports' and the sees' times as
                    # they count up; nearly every see starts a cycle that knows it.
                    says = [(int(m.group(1)), int(m.group(2))) for m in
                            (re.fullmatch(r"\(say ..t(-?\d+)v(-?\d+)\)", t) for t in texts) if m]
                    self.assertEqual(len(says), turns, texts)
                    self.assertEqual(says, sorted(says))
                    self.assertGreaterEqual(says[-1][0], CYCLES - 1, says)
                    seen = {see_time for cycle, see_time in says if see_time > 0}
                    self.assertTrue(seen <= set(range(2, CYCLES + 1, 2)), seen)
                    self.assertGreater(len(seen), CYCLES // 2 * 0.6, seen)
                    sees = [see_time for _, see_time in says]
                    self.assertEqual(sees, sorted(sees))
                    # a see is a cycle old at most, two when it came late
                    self.assertTrue(all(0 <= cycle - see_time <= 2
                                        for cycle, see_time in says if see_time > 0), says)


if __name__ == "__main__":
    unittest.main()
