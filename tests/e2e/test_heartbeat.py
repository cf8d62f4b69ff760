"""The agent's heartbeat against the scripted server: the decision cycle's
timing after body reports and sees, the order in which the receive loop
applies datagrams that arrive together, and the end of a run.

Runs the probe build (AGENT_PROBE_BIN), whose Tick sends "(turn 28.65)" and
"(say <stamp>t<current_time>v<see time>)" every cycle, so each cycle shows on
the wire with what it knew.
Timing bounds are generous: the order and the rough size of the pauses are
asserted, not milliseconds. A cycle never comes before its cause (EARLY
allows for the two clocks of the measurement), but on a loaded machine it
may come up to LATE after it; each window that tells a right cycle from a
wrong one is kept at least LATE wide. Which cycle answered what, and which
see it knew, is read from the probe's say, not from milliseconds.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from scripted_server import ScriptedServer, team_conf

PROBE = os.environ.get("AGENT_PROBE_BIN", "agent_probe")
TRACING = os.environ.get("AGENT_TRACE", "1") == "1"
needs_trace = unittest.skipUnless(TRACING, "reads the debug trace of the log")

TEAM_CONF = team_conf("Red", {7: "Gideon"}, {"Flat": {
    7: "(M, L, (-10, -20), (-8, -15), (-30, -18), (20, -22), 15, 25, 0.5, 0.8, 0.2, 1, Y)"}})

TURN = "(turn 28.65)"
PAUSE = 0.06    # pause_after_sense of a field player at the default step
PERIOD = 0.3    # absolute pause
EARLY = 0.005
LATE = 0.15


def sense_body(t):
    return (f"(sense_body {t} (view_mode high normal) (stamina 4000 1) (speed 0 0) "
            f"(head_angle 0) (kick 0) (dash 0) (turn 0) (say 0) (turn_neck 0) (catch 0) "
            f"(move 0) (change_view 0))")


def see(t):
    return f"(see {t} ((f c) 20 0) ((b) 10 0))"


def hear_referee(t, text):
    return f"(hear {t} referee {text})"


class HeartbeatTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="agent_heart_")
        with open(os.path.join(self.dir, "team.conf"), "w") as conf:
            conf.write(TEAM_CONF)
        self.server = ScriptedServer(join_reply="(init l 7 before_kick_off)", lifetime=20).start()
        self.agent = None

    def tearDown(self):
        if self.agent and self.agent.poll() is None:
            self.agent.kill()
            self.agent.communicate(timeout=5)
        self.server.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    # -- running ----------------------------------------------------------

    def start_agent(self, stdout=subprocess.PIPE):
        self.agent = subprocess.Popen(
            [PROBE, "-n", "Gideon", "-h", "127.0.0.1", "-p", str(self.server.port)],
            cwd=self.dir, stdout=stdout, stderr=subprocess.PIPE, text=True)
        self.server.attach(self.agent.pid)  # datagrams of one time arrive together
        self.assertTrue(self.server.wait_for(lambda d: d.text.startswith("(init"), timeout=5))

    def finish(self, timeout=8):
        """Waits for the agent's end; returns (status, stderr)."""
        _, err = self.agent.communicate(timeout=timeout)
        return self.agent.returncode, err

    def interrupt(self, signum):
        self.agent.send_signal(signum)
        return self.finish()

    def joined_at(self):
        return next(d.time for d in self.server.received() if d.text.startswith("(init"))

    def cycles(self):
        """Arrival times (seconds after the join) of the probe's turns."""
        t0 = self.joined_at()
        return [d.time - t0 for d in self.server.received() if d.text == TURN]

    def says(self):
        """(seconds after the join, current_time, time of the last applied
        see) of each cycle's say."""
        t0 = self.joined_at()
        out = []
        for d in self.server.received():
            m = re.fullmatch(r"\(say ..t(-?\d+)v(-?\d+)\)", d.text)
            if m:
                out.append((d.time - t0, int(m.group(1)), int(m.group(2))))
        return out

    def says_in(self, start, end):
        """(current_time, see time) of the says in the window."""
        return [(cycle, seen) for at, cycle, seen in self.says() if start <= at < end]

    def cycles_in(self, start, end):
        return [c for c in self.cycles() if start <= c < end]

    def log(self):
        with open(os.path.join(self.dir, "Red_07.log")) as f:
            return f.read()

    def assert_ended_once(self, status, err, expected_status):
        self.assertEqual(status, expected_status, err)
        self.assertTrue(self.server.wait_for(lambda d: d.text == "(bye)", timeout=2))
        time.sleep(0.05)  # anything sent after the bye would have arrived by now
        texts = self.server.texts()
        self.assertEqual(texts.count("(bye)"), 1)
        self.assertEqual(texts[-1], "(bye)")
        self.assertEqual(err.count("Gideon (#7) termination ok."), 1, err)
        self.assertEqual(self.log().count("<<<<<<<<<<<<<< TERMINATION >>>>>>>>>>>>>>>>>>"), 1)

    # -- pacing -----------------------------------------------------------

    def test_cycle_follows_body_report_then_every_absolute_pause(self):
        self.server.script(0.3, sense_body(1))
        self.start_agent()
        time.sleep(1.6)
        status, err = self.interrupt(signal.SIGINT)
        cycles = self.cycles()
        # 60 ms after the report, then every 300 ms on the timer's own
        # schedule: at 0.36, 0.66, 0.96, 1.26 and 1.56, each a little late.
        self.assertGreaterEqual(len(cycles), 3, cycles)
        for k, cycle in enumerate(cycles):
            due = 0.3 + PAUSE + k * PERIOD
            self.assertGreater(cycle, due - EARLY, (k, cycles))
            self.assertLess(cycle, due + LATE, (k, cycles))
        self.assert_ended_once(status, err, 2)

    def test_no_command_before_the_first_datagram(self):
        self.start_agent()
        time.sleep(0.8)
        status, err = self.interrupt(signal.SIGTERM)
        self.assertEqual(self.cycles(), [])
        self.assert_ended_once(status, err, 15)

    def test_applied_see_newer_than_the_last_cycle_starts_a_cycle_at_once(self):
        self.server.script(0.3, sense_body(5))   # cycle at about 0.36
        self.server.script(0.5, see(6))          # newer: a cycle at once
        self.start_agent()
        time.sleep(0.9)
        status, _ = self.interrupt(signal.SIGINT)
        self.assertEqual(status, 2)
        # The report's cycle, then the see's at once. Without that the next
        # would come only 300 ms after the see, which re-arms the timer.
        cycles = self.cycles_in(0, 0.5 + PERIOD - EARLY)
        self.assertEqual(len(cycles), 2, self.cycles())
        self.assertGreater(cycles[0], 0.3 + PAUSE - EARLY, cycles)
        self.assertGreater(cycles[1], 0.5 - EARLY, cycles)
        self.assertEqual(self.says_in(0.5 - EARLY, 0.5 + PERIOD - EARLY), [(5, 6)], self.says())

    def test_see_of_the_cycle_already_answered_starts_no_cycle(self):
        self.server.script(0.3, sense_body(5))   # cycle at about 0.36 answers 5
        self.server.script(0.5, see(5))          # applied, but not newer than that cycle
        self.start_agent()
        time.sleep(0.8)
        self.interrupt(signal.SIGINT)
        # Only the report's cycle until the see's re-armed timer fires; a
        # dropped see would leave the period's cycle at 0.66.
        self.assertEqual(len(self.cycles_in(0, 0.5 + PERIOD - EARLY)), 1, self.cycles())

    # -- order of datagrams that arrive together ---------------------------

    @needs_trace
    def test_hear_behind_a_see_is_applied_first(self):
        self.server.script(0.3, sense_body(5))
        self.server.script(0.5, see(6))
        self.server.script(0.5, hear_referee(6, "play_on"))
        self.start_agent()
        time.sleep(0.8)
        self.interrupt(signal.SIGINT)
        log = self.log()
        at_see = log.index("Recv:-------------------------------------------------------\n" + see(6))
        waiting = log.index("Other messages ready for recv.\n", at_see)
        at_hear = log.index(hear_referee(6, "play_on"), waiting)
        raised = log.index("Recv_sense: SIGALRM is not pended - so raise him.\n", at_see)
        self.assertLess(at_hear, raised)

    @needs_trace
    def test_second_see_replaces_the_waiting_one(self):
        self.server.script(0.3, sense_body(5))
        self.server.script(0.5, see(6))
        self.server.script(0.5, see(7))
        self.start_agent()
        time.sleep(0.8)
        self.interrupt(signal.SIGINT)
        log = self.log()
        after = log[log.index(see(6)):]
        self.assertEqual(after.count("Other messages ready for recv.\n"), 1, after)
        self.assertEqual(after.count("Recv_sense: SIGALRM is not pended - so raise him.\n"), 1)
        # the report's cycle and one for the two sees, which knows the second
        self.assertEqual(len(self.cycles_in(0, 0.5 + PERIOD - EARLY)), 2, self.cycles())
        self.assertEqual(self.says_in(0.5 - EARLY, 0.5 + PERIOD - EARLY), [(5, 7)], self.says())

    def test_body_report_behind_a_see_is_applied_after_it(self):
        # The see of 6 must be applied before the report of 7 makes it too old:
        # its cycle comes at once and already knows cycle 7. The report of 6
        # comes with them, so that no cycle can answer it on its own.
        self.server.script(0.3, sense_body(6))
        self.server.script(0.3, see(6))
        self.server.script(0.3, sense_body(7))
        self.start_agent()
        time.sleep(0.8)
        self.interrupt(signal.SIGINT)
        # Only the see's cycle until its re-armed timer fires, 300 ms later
        # (the see re-arms it after the report's arrival did).
        self.assertEqual(self.says_in(0, 0.3 + PERIOD - EARLY), [(7, 6)], self.says())

    def test_report_read_with_the_see_of_an_answered_cycle_gets_its_cycle(self):
        # Steps of 0.2 s, shorter than the see's long pause of 0.3 s: the see
        # of 6 comes after the cycle for 6 has run, together with the report
        # of 7. The see re-arms the timer for its long pause and raises
        # nothing; the report still gets its cycle before the report of 8.
        self.server.script(0.3, sense_body(5))
        self.server.script(0.5, sense_body(6))
        self.server.script(0.7, see(6))
        self.server.script(0.7, sense_body(7))
        self.server.script(0.9, sense_body(8))
        self.server.script(1.1, sense_body(9))
        self.start_agent()
        time.sleep(1.4)
        self.interrupt(signal.SIGINT)
        answered = sorted({cycle for _, cycle, _ in self.says()})
        self.assertEqual(answered, [5, 6, 7, 8, 9], self.says())
        # The cycle for 7 follows its report, and knows the see of 6.
        at, seen = next((at, seen) for at, cycle, seen in self.says() if cycle == 7)
        self.assertGreater(at, 0.7 + PAUSE - EARLY, self.says())
        self.assertEqual(seen, 6, self.says())

    def test_see_older_than_the_last_body_report_is_dropped(self):
        self.server.script(0.3, sense_body(5))   # cycle at about 0.36
        self.server.script(0.5, sense_body(6))   # cycle at about 0.56
        self.server.script(0.52, see(5))         # too old: dropped
        self.start_agent()
        time.sleep(0.8)
        self.interrupt(signal.SIGINT)
        # The report's cycle keeps its time (an applied see would have moved
        # it to 300 ms after the see) and knows no see.
        says = [say for say in self.says() if 0.5 - EARLY < say[0] < 0.52 + PERIOD - EARLY]
        self.assertEqual(len(says), 1, self.says())
        at, cycle, seen = says[0]
        self.assertGreater(at, 0.5 + PAUSE - EARLY, says)
        self.assertEqual(cycle, 6, says)
        self.assertNotEqual(seen, 5, says)

    def test_old_see_is_applied_while_the_clock_stands_still(self):
        for i, at in enumerate((0.3, 0.35, 0.4)):
            self.server.script(at, sense_body(5))  # the third report with time 5 stops the clock
        self.server.script(0.6, see(4))
        self.start_agent()
        time.sleep(1.0)
        self.interrupt(signal.SIGINT)
        # The see re-arms the timer (its next cycle 300 ms later), so the one
        # cycle before then is the see's own, and it knows the see.
        self.assertEqual(self.says_in(0.6 - EARLY, 0.6 + PERIOD - EARLY), [(5, 4)], self.says())

    def test_reports_after_a_long_gap_are_taken_once_one_follows_another(self):
        # The agent stalled longer than its socket holds while the server
        # played on: the report of 181 lies far beyond the last one taken
        # (8) and is dropped, with its see; the report of 182 that follows it
        # shows the server's clock and is taken, and the agent goes on from
        # there. Each report comes with a see of its time.
        for t in range(5, 9):
            self.server.script(0.1 * (t - 3), sense_body(t))
            self.server.script(0.1 * (t - 3), see(t))
        for t in (181, 182):
            self.server.script(0.8, sense_body(t))
            self.server.script(0.8, see(t))
        self.server.script(1.0, sense_body(183))
        self.server.script(1.0, see(183))
        self.start_agent()
        time.sleep(1.4)
        self.interrupt(signal.SIGINT)
        says = [(cycle, seen) for _, cycle, seen in self.says()]
        self.assertIn((182, 182), says, says)
        self.assertIn((183, 183), says, says)
        self.assertFalse([say for say in says if say[0] == 181], says)
        # The cycle of 183 sends its body command, as every cycle since.
        texts = self.server.texts()
        at = next(i for i, text in enumerate(texts)
                  if re.fullmatch(r"\(say ..t183v183\)", text))
        self.assertEqual(texts[at - 1], TURN, texts[at - 3:at + 1])
        self.assertTrue(all(cycle >= 183 for cycle, _ in says[says.index((183, 183)):]), says)

    # -- the end of a run ---------------------------------------------------

    def test_time_over_ends_with_bye_and_the_report(self):
        self.server.script(0.3, sense_body(1))
        self.server.script(0.6, hear_referee(2, "time_over"))
        self.start_agent()
        status, err = self.finish(timeout=8)
        self.assert_ended_once(status, err, 0)

    def test_interrupt_while_the_standard_streams_lead_nowhere(self):
        # A team started from a script whose reader has gone: every write to
        # stdout and stderr fails. The interrupt still ends the agent with
        # its "(bye)", its report in the log and the signal's status.
        for i in range(12):
            self.server.script(0.2 + 0.1 * i, sense_body(i + 1))
        self.start_agent()
        time.sleep(0.6)
        self.agent.stdout.close()
        self.agent.stderr.close()
        self.agent.send_signal(signal.SIGINT)
        status = self.agent.wait(timeout=8)
        self.assertEqual(status, 2)
        self.assertTrue(self.server.wait_for(lambda d: d.text == "(bye)", timeout=2))
        self.assertEqual(self.server.texts().count("(bye)"), 1)
        log = self.log()
        self.assertEqual(log.count("<<<<<<<<<<<<<< TERMINATION >>>>>>>>>>>>>>>>>>"), 1)
        self.assertIn("Player Gideon terminated.", log)

    def test_termination_writes_what_the_standard_output_holds(self):
        # A malformed body report makes the parser write a line to the
        # standard output, which a file buffers; the signal's end must not
        # lose it.
        self.server.script(0.3, sense_body(1))
        self.server.script(0.4, "(sense_body 2 (nonsense 1))")
        path = os.path.join(self.dir, "stdout.txt")
        with open(path, "w") as out:
            self.start_agent(stdout=out)
            self.assertTrue(self.server.wait_for(lambda d: d.text == TURN, timeout=5))
            time.sleep(0.3)
            status, err = self.interrupt(signal.SIGTERM)
        self.assert_ended_once(status, err, 15)
        with open(path) as out:
            self.assertIn("Illegal sense_body info:(nonsense 1", out.read())

    def test_interrupt_and_termination_during_play(self):
        for signum in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=signum):
                self.tearDown()
                self.setUp()
                for i in range(12):
                    self.server.script(0.2 + 0.1 * i, sense_body(i + 1))
                self.start_agent()
                time.sleep(0.75)
                status, err = self.interrupt(signum)
                self.assertTrue(self.cycles(), self.server.texts())
                self.assert_ended_once(status, err, int(signum))


if __name__ == "__main__":
    unittest.main()
