"""Start-up and termination of the real agent against the scripted server."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from scripted_server import ScriptedServer, hear_referee, sense_body, team_conf

AGENT = os.environ.get("AGENT_BIN", "agent")
TRACING = os.environ.get("AGENT_TRACE", "1") == "1"

# Only the task lines of the players the tests start are needed.
TEAM_CONF = team_conf("Red", {1: "Ansel", 5: "Edmund", 7: "Gideon"}, {"Flat": {
    1: "(G, C, (-50, 0), (-50, 0), (-50, 0), (-45, 0), 10, 20, 0, 0.5, 5, 0, N)",
    5: "(D, C, (-20, 0), (-20, 0), (-30, 0), (0, 0), 15, 25, 0.5, 0.8, 0.2, 1, Y)",
    7: "(M, L, (-10, -20), (-8, -15), (-30, -18), (20, -22), 15, 25, 0.5, 0.8, 0.2, 1, Y)"}})

REPORT_STDERR = """\
{name} (#{unum}) termination ok.
Stamina = 4000.00, effort = 1.0000 and possible recovery = 1.0000.
All sends 0, faults 0, stop time 0 and miss time for stat 0.
Sended   : kick=   0  dash=   0  turn=   0  neck=   0  catch=   0  move=   0  say=   0 changes=   0
Accepted : kick=   0  dash=   0  turn=   0  neck=   0  catch=   0  move=   0  say=   0 changes=   0
NotInTime: kick=   0  dash=   0  turn=   0  neck=   0  catch=   0  move=   0  say=   0 changes=   0
Time usage statistic: min / avg / max / dev / num, times in ms.
Decide with ball:  0.00 /  0.00 /  0.00 /  0.00 /     0
Decide free     :  0.00 /  0.00 /  0.00 /  0.00 /     0
See  processing :  0.00 /  0.00 /  0.00 /  0.00 /     0
"""

REPORT_LOG = """\
<<<<<<<<<<<<<< POST GAME STAT >>>>>>>>>>>>>>>>>>
Params: simstep=100 ms, pause_after_sense={pause} ms, kickable= 1.10
Player {name} terminated. Stamina = 4000.00, effort =  1.00 and possible recovery = 1.00
All sends: 0 faults: 0 stop time: 0 miss time for stat:0
Sended commands    : kick=0 dash=0 turn=0 turn_neck=0 catch=0 change=0 move=0 say=0
Accepted commands  : kick=0 dash=0 turn=0 turn_neck=0 catch=0 change=0 move=0 say=0
NotInTime commands : kick=0 dash=0 turn=0 turn_neck=0 catch=0 change=0 move=0 say=0
Time usage statistic: min / avg / max / dev / num, times in ms.
Decide with ball:  0.00 /  0.00 /  0.00 /  0.00 / 0
Decide free     :  0.00 /  0.00 /  0.00 /  0.00 / 0
See processing  :  0.00 /  0.00 /  0.00 /  0.00 / 0
<<<<<<<<<<<<<< TERMINATION >>>>>>>>>>>>>>>>>>

"""


class StartupTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="agent_e2e_")
        with open(os.path.join(self.dir, "team.conf"), "w") as conf:
            conf.write(TEAM_CONF)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_agent(self, args, timeout=10):
        start = time.monotonic()
        done = subprocess.run([AGENT] + args, cwd=self.dir, capture_output=True, text=True,
                              timeout=timeout)
        return done, time.monotonic() - start

    def logs(self):
        return sorted(f for f in os.listdir(self.dir) if f.endswith(".log"))

    def test_no_arguments_prints_usage_and_joins_nothing(self):
        done, _ = self.run_agent([])
        self.assertEqual(done.returncode, 255)
        self.assertTrue(done.stdout.startswith(
            "Usage : agent -n Name -h ServerHost[-p ServerPort][-d LogDir][-g][-t Time][-r Unum]\n"))
        self.assertTrue(done.stderr.endswith("Error in agent(67): Agent: unable init cfg.\n"))
        self.assertNotIn("Init connection", done.stderr)
        self.assertEqual(self.logs(), [])

    def test_join_then_report_and_bye(self):
        cases = [
            # name, extra options, reply, request, unum, side, mode, pause
            ("Gideon", [], "(init r 7 before_kick_off)",
             "(init Red (version 7.000))", 7, 2, 0, 60),
            ("Ansel", ["-g"], "(init l 1 before_kick_off)",
             "(init Red (version 7.000) (goalie))", 1, 1, 0, 70),
            ("Edmund", ["-r", "5"], "(reconnect l play_on)",
             "(reconnect Red 5)", 5, 1, 1, 60),
        ]
        for name, options, reply, request, unum, side, mode, pause in cases:
            with self.subTest(name=name), ScriptedServer(join_reply=reply) as server:
                server.script(0.2, "(hear 0 referee time_over)")
                log_dir = os.path.join(self.dir, "logs_" + name)
                os.mkdir(log_dir)
                done, _ = self.run_agent(["-n", name, "-h", "127.0.0.1", "-p", str(server.port),
                                          "-d", log_dir] + options)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertTrue(server.wait_for(lambda d: d.text == "(bye)", timeout=2))
                self.assertEqual(server.texts(), [request, "(bye)"])

                self.assertEqual(done.stderr,
                                 f"Init connection with server => 127.0.0.1 : {server.port} ...\n"
                                 f"Init info: team=Red unum={unum} side={side} mode={mode}\n"
                                 + REPORT_STDERR.format(name=name, unum=unum))

                log_name = os.path.join(log_dir, f"Red_{unum:02d}.log")
                with open(log_name) as log:
                    text = log.read()
                report = REPORT_LOG.format(name=name, pause=pause)
                self.assertTrue(text.endswith(report), text)
                self.assertEqual("Player init - done.\n" in text, TRACING)
                if not TRACING:
                    self.assertEqual(text, report)
                self.assertEqual(self.logs(), [])

    def test_refused_join_fails_without_a_log(self):
        cases = [
            ([], "(error no_more_team_or_player_or_goalie)",
             "Error in init(566): Unable init connect with server.\n"),
            ([], "(init l 12 before_kick_off)",
             "Error in init(566): Unable init connect with server.\n"),
            (["-r", "5"], "(error no_such_player)",
             "Error in init(575): Unable reinit connect with server.\n"),
        ]
        for options, reply, error in cases:
            with self.subTest(reply=reply), ScriptedServer(join_reply=reply) as server:
                done, _ = self.run_agent(["-n", "Gideon", "-h", "127.0.0.1",
                                          "-p", str(server.port)] + options)
                self.assertEqual(done.returncode, 255)
                self.assertTrue(done.stderr.endswith(
                    error + "Error in agent(73): Agent: unable init server.\n"), done.stderr)
                self.assertEqual(len(server.texts()), 1)  # one request, no "(bye)"
                self.assertEqual(self.logs(), [])

    def test_player_of_a_lost_reply_is_sent_away(self):
        # The reply to the first init is lost: the server has made a first
        # player, which sends its body reports and sees every cycle from a
        # port of its own. The agent waits for its reply past them, joins
        # with the reply to its second init (from another port), tells the
        # first player once to leave, and plays on the second.
        server = ScriptedServer(join_reply="(init l 7 before_kick_off)", player_port=True,
                                lost_first_reply=True)
        for i in range(60):
            server.script_lost(0.1 * (i + 1), sense_body(i))
            server.script_lost(0.1 * (i + 1) + 0.05, f"(see {i} ((b) 10 0))")
        for i in range(25):
            server.script(0.1 * (i + 1), sense_body(i))
        server.script(2.6, hear_referee(25, "time_over"))
        with server:
            done, _ = self.run_agent(["-n", "Gideon", "-h", "127.0.0.1", "-p", str(server.port)],
                                     timeout=15)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("Init info: team=Red unum=7 side=1 mode=0\n", done.stderr)
            self.assertTrue(server.wait_for(lambda d: d.to_player_port and d.text == "(bye)",
                                            timeout=2))
            time.sleep(0.3)  # a later bye to the first player would have arrived by now
            received = server.received()
        to_join = [d.text for d in received if not d.to_player_port and not d.to_lost_port]
        to_first = [d.text for d in received if d.to_lost_port]
        to_second = [d.text for d in received if d.to_player_port]
        self.assertEqual(to_join, ["(init Red (version 7.000))"] * 2)
        self.assertEqual(to_first, ["(bye)"])
        # The game is played on the second player, which is told to leave
        # only at the end.
        self.assertTrue(any(text.startswith(("(move", "(turn", "(dash")) for text in to_second),
                        to_second)
        self.assertEqual(to_second.count("(bye)"), 1)
        self.assertEqual(to_second[-1], "(bye)")

    def test_silent_server_ends_the_start_up(self):
        with ScriptedServer(join_reply=None) as server:
            done, elapsed = self.run_agent(["-n", "Gideon", "-h", "127.0.0.1",
                                            "-p", str(server.port)], timeout=12)
            self.assertEqual(done.returncode, 255)
            # three waits of a second for the reply, a second's pause between them
            self.assertGreater(elapsed, 4.9)
            self.assertLess(elapsed, 8)
            self.assertIn("Error in init(566): Unable init connect with server.\n", done.stderr)
            self.assertEqual(server.texts(), ["(init Red (version 7.000))"] * 3)
        self.assertEqual(self.logs(), [])

    def test_no_server_at_all(self):
        # A port that nobody answers on: taken from a socket closed at once.
        with ScriptedServer(join_reply=None) as probe:
            port = probe.port
        done, elapsed = self.run_agent(["-n", "Gideon", "-h", "127.0.0.1", "-p", str(port),
                                        "-r", "7"], timeout=12)
        self.assertEqual(done.returncode, 255)
        self.assertLess(elapsed, 8)
        self.assertTrue(done.stderr.endswith(
            "Error in init(575): Unable reinit connect with server.\n"
            "Error in agent(73): Agent: unable init server.\n"), done.stderr)


if __name__ == "__main__":
    unittest.main()
