"""A server that falls silent in the middle of a game: the agent ends by
itself about 10 seconds after the last datagram, says "(bye)", writes its
report and tells by its exit status that the game did not end normally.
Neither the decision cycles that go on during the silence nor datagrams of
a stranger keep it alive."""

import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest

from scripted_server import ScriptedServer, sense_body, team_conf

AGENT = os.environ.get("AGENT_BIN", "agent")
# Its Tick sends a turn every cycle, so the decision cycles that go on
# during the silence show on the wire.
PROBE = os.environ.get("AGENT_PROBE_BIN", "agent_probe")
TURN = "(turn 28.65)"
TRACING = os.environ.get("AGENT_TRACE", "1") == "1"

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures",
                       "datagrams-v7.txt")
SILENCE_LINE = "FATAL ERROR: no datagram from the server for 10 s.\n"
TERMINATION = "<<<<<<<<<<<<<< TERMINATION >>>>>>>>>>>>>>>>>>\n\n"
CYCLES = 5
STEP = 0.1
STAMINA_AT_END = 4000 - 10 * CYCLES


def recorded_server_param():
    with open(FIXTURE) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            text = line.rstrip("\n").split(" ", 3)[3]
            if text.startswith("(server_param "):
                return text
    raise AssertionError("no server_param in " + FIXTURE)


def game_then_silence():
    """(seconds after the join, text): a few cycles, then nothing at all."""
    script = [(0.0, recorded_server_param())]
    for t in range(1, CYCLES + 1):
        at = 0.2 + STEP * (t - 1)
        script.append((at, sense_body(t, stamina=4000 - 10 * t)))
        script.append((at + 0.01, f"(see {t} ((f c) 20 0) ((b) 10 0) ((g r) 60 5))"))
    return script


class Stranger:
    """Sends a server-like datagram from another address every 100 ms."""

    def __init__(self, to):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.2", 0))
        self.to = to
        self.sent = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        t = 100
        while not self._stop.wait(0.1):
            try:
                self.sock.sendto(sense_body(t).encode(), self.to)
                self.sent += 1
            except OSError:
                pass
            t += 1

    def start(self):
        self._thread.start()

    def stop(self):
        self._stop.set()
        self._thread.join(timeout=2)
        self.sock.close()


class SilenceTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="agent_silence_")
        with open(os.path.join(self.dir, "team.conf"), "w") as conf:
            conf.write(team_conf("Red", {7: "Gideon"}, {"Flat": {
                7: "(M, L, (-10, -20), (-8, -15), (-30, -18), (20, -22), 15, 25, 0.5, 0.8, 0.2, 1, Y)"}}))

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def play(self, binary, with_stranger):
        """Runs the game; returns (exit status, stderr, datagrams of the agent,
        time of the last scripted datagram, seconds from it to the bye, log,
        stranger's datagrams sent)."""
        script = game_then_silence()
        last = max(at for at, _ in script)
        stranger = None
        with ScriptedServer(join_reply="(init l 7 before_kick_off)", player_port=True,
                            lifetime=25) as server:
            for at, text in script:
                server.script(at, text)
            agent = subprocess.Popen([binary, "-n", "Gideon", "-h", "127.0.0.1",
                                      "-p", str(server.port)],
                                     cwd=self.dir, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
            try:
                self.assertTrue(server.wait_for(lambda d: d.text.startswith("(init"), timeout=5))
                if with_stranger:
                    join = next(d for d in server.received() if d.text.startswith("(init"))
                    stranger = Stranger(("127.0.0.1", join.source[1]))
                    # from the last scripted datagram on
                    time.sleep(last + 0.05)
                    stranger.start()
                _, err = agent.communicate(timeout=20)
            finally:
                if agent.poll() is None:
                    agent.kill()
                    agent.communicate(timeout=5)
                if stranger:
                    stranger.stop()
            server.wait_for(lambda d: d.text == "(bye)", timeout=2)
            time.sleep(0.1)  # anything sent after the bye would have arrived by now
            received = server.received()
        joined = next(d.time for d in received if d.text.startswith("(init"))
        bye = next((d.time for d in received if d.text == "(bye)"), None)
        silent_for = None if bye is None else bye - (joined + last)
        with open(os.path.join(self.dir, "Red_07.log")) as log:
            text = log.read()
        os.remove(os.path.join(self.dir, "Red_07.log"))
        return (agent.returncode, err, received, joined + last, silent_for, text,
                stranger.sent if stranger else 0)

    def test_agent_ends_after_ten_seconds_of_silence(self):
        for binary, with_stranger in ((AGENT, False), (PROBE, True)):
            with self.subTest(binary=os.path.basename(binary), stranger=with_stranger):
                status, err, received, last, silent_for, log, stranger_sent = self.play(
                    binary, with_stranger)
                texts = [d.text for d in received]
                self.assertEqual(status, 255, err)
                self.assertIsNotNone(silent_for, texts)
                self.assertGreater(silent_for, 9.95, err)
                self.assertLess(silent_for, 13, err)
                if with_stranger:
                    self.assertGreater(stranger_sent, 50)
                if binary == PROBE:
                    # cycles went on until the end of the silence
                    self.assertTrue(any(d.text == TURN and d.time > last + 9 for d in received),
                                    texts)

                self.assertEqual(texts[0], "(init Red (version 7.000))")
                self.assertEqual(texts[-1], "(bye)")
                self.assertEqual(texts.count("(bye)"), 1)

                # the line once, then the report once, with the game's stamina
                self.assertEqual(err.count(SILENCE_LINE), 1, err)
                self.assertEqual(err.count("Gideon (#7) termination ok.\n"), 1, err)
                self.assertIn(SILENCE_LINE + "Gideon (#7) termination ok.\n"
                              f"Stamina = {STAMINA_AT_END:.2f}, ", err)
                self.assertNotIn("recvfrom", err)

                self.assertEqual(log.count(SILENCE_LINE), 1)
                self.assertEqual(log.count(TERMINATION), 1)
                self.assertTrue(log.endswith(TERMINATION), log[-300:])
                report = log.index("<<<<<<<<<<<<<< POST GAME STAT >>>>>>>>>>>>>>>>>>\n")
                self.assertLess(log.index(SILENCE_LINE), report)
                if TRACING:
                    self.assertLess(log.index(SILENCE_LINE),
                                    log.index("Error return from receive_message.\n"))
                    # the stranger's datagrams never reached the parser
                    self.assertNotIn("(sense_body 100 ", log)
                else:
                    self.assertNotIn("Recv:---", log)


if __name__ == "__main__":
    unittest.main()
