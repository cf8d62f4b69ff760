"""The scripted server's physics mode against the simulation server's rules:
a tiny client joins over UDP, sends commands, and what it gets back
(sense_body, see, hear) is checked against values worked out by hand from
the rules; the referee's rules are checked on the world itself; and the
real agent joins, sees and plays its cycles against it."""

import math
import os
import re
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

import field_view
import physics
from scripted_server import PhysicsServer, team_conf

AGENT = os.environ.get("AGENT_BIN", "agent")
TRACING = os.environ.get("AGENT_TRACE", "1") == "1"


class Client:
    """A tiny player: joins, sends commands, reads what arrived."""

    def __init__(self, server, team="Red", goalie=False):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.settimeout(2.0)
        request = f"(init {team} (version 7.0){' (goalie)' if goalie else ''})"
        self.sock.sendto(request.encode(), ("127.0.0.1", server.port))
        data, self.address = self.sock.recvfrom(65536)
        self.reply = data.decode().rstrip("\0")
        found = re.fullmatch(r"\(init ([lr]) (\d+) (\w+)\)", self.reply)
        self.side, self.unum = (found.group(1), int(found.group(2))) if found else (None, None)
        self.parameters = [self.sock.recvfrom(65536)[0].decode().rstrip("\0")
                           for _ in range(3)] if found else []

    def send(self, text):
        self.sock.sendto(text.encode(), self.address)

    def say(self, server, text):
        """Sends and lets the server apply it at once (what it answers is in
        the inboxes then)."""
        self.send(text)
        server.settle()

    def inbox(self):
        """Everything that has arrived (the manual server sends before its
        step() returns)."""
        texts = []
        self.sock.setblocking(False)
        try:
            while True:
                texts.append(self.sock.recvfrom(65536)[0].decode().rstrip("\0"))
        except BlockingIOError:
            pass
        finally:
            self.sock.settimeout(2.0)
        return texts

    def last(self, kind):
        """The last message of a kind ("sense_body", "see", "hear") in the inbox."""
        found = [t for t in self.inbox() if t.startswith("(" + kind + " ")]
        return found[-1] if found else None

    def close(self):
        self.sock.close()


class PhysicsCase(unittest.TestCase):
    def setUp(self):
        self.servers, self.clients = [], []

    def tearDown(self):
        for client in self.clients:
            client.close()
        for server in self.servers:
            server.stop()

    def server(self, **options):
        options.setdefault("manual", True)
        server = PhysicsServer(**options).start()
        self.servers.append(server)
        return server

    def client(self, server, team="Red", goalie=False):
        client = Client(server, team, goalie)
        self.clients.append(client)
        return client

    def one_player(self, x=-10.0, y=0.0, body=0.0, play_mode="play_on", **state):
        """A server in play_mode and one Red player l 1 standing there."""
        server = self.server(play_mode=play_mode)
        server.expect_agent("l", 1, x, y, body=body, **state)
        client = self.client(server)
        server.place_ball(0.0, 30.0)
        return server, client


class JoinTest(PhysicsCase):
    def test_numbers_sides_and_parameters(self):
        server = self.server(step_ms=20)
        server.expect_agent("l", 7, -20.0, 10.0, body=30.0)
        first = self.client(server)
        self.assertEqual(first.reply, "(init l 7 before_kick_off)")
        param, player_param, player_type = first.parameters
        values = param[len("(server_param "):-1].split()
        self.assertEqual(len(values), 103)
        # simulator step, send step and sense_body step; the kick reach
        self.assertEqual((values[70], values[71], values[73], values[51]),
                         ("20", "30", "20", "1.085"))
        self.assertTrue(player_param.startswith("(player_param "))
        self.assertEqual(player_type, "(player_type 0 1.05 45 0.4 5 0.006 0.3 0.7 0.1 50 1 0.6)")

        replies = [self.client(server, team, goalie).reply for team, goalie in
                   (("Red", False), ("Red", True), ("Blue", False), ("Red", True),
                    ("Green", False))]
        self.assertEqual(replies, ["(init l 1 before_kick_off)", "(init l 2 before_kick_off)",
                                   "(init r 1 before_kick_off)",
                                   "(error no_more_team_or_player_or_goalie)",
                                   "(error no_more_team_or_player_or_goalie)"])
        self.assertEqual(server.joined(), [("l", 1), ("l", 2), ("l", 7), ("r", 1)])
        self.assertTrue(server.player("l", 2).goalie)
        # where a player stands before its first move; the expected pose
        for side, unum, pose in (("l", 1, (-3.0, -37.0, 0.0)), ("r", 1, (3.0, -37.0, 180.0)),
                                 ("l", 7, (-20.0, 10.0, 30.0))):
            state = server.player(side, unum)
            self.assertEqual((state.x, state.y), pose[:2])
            self.assertAlmostEqual(state.body, pose[2])

    def test_eleven_join_and_a_twelfth_is_refused(self):
        server = self.server()
        server.expect_agent("l", 1, -50.0, 0.0, goalie=True)
        server.expect_agent("l", 9, 10.0, 0.0)
        # the goalie joins fourth; number 1 waits for it
        replies = [self.client(server, goalie=(n == 3)).reply for n in range(12)]
        numbers = [int(r.split()[2]) for r in replies[:11]]
        self.assertEqual(numbers, [9, 2, 3, 1, 4, 5, 6, 7, 8, 10, 11])
        self.assertEqual(replies[11], "(error no_more_team_or_player_or_goalie)")
        self.assertEqual([u for u in range(1, 12) if server.player("l", u).goalie], [1])
        self.assertEqual((server.player("l", 9).x, server.player("l", 1).x), (10.0, -50.0))


class ClockTest(PhysicsCase):
    def test_clock_held_before_kick_off_then_running(self):
        server = self.server()
        client = self.client(server)
        client.send("(dash 100)")
        server.step()
        self.assertEqual(server.player("l", 1).stamina, 7945)  # paid for, not moved
        self.assertEqual(server.player("l", 1).x, -3.0)
        server.step(2)
        self.assertEqual([re.match(r"\(sense_body (\d+)", t).group(1)
                          for t in client.inbox() if t.startswith("(sense_body")],
                         ["0", "0", "0"])
        client.send("(dash 100)")
        server.step()
        server.kick_off()
        self.assertIn("(hear 0 referee kick_off_l)", client.inbox())
        self.assertEqual(server.player("l", 1).stamina, 8000)  # the half's reset
        server.step(2)
        self.assertEqual(server.time, 2)
        self.assertIn("(sense_body 2 ", client.last("sense_body"))

    def test_time_over_at_the_end(self):
        server = self.server(play_mode="play_on", end_time=3)
        client = self.client(server)
        server.step(5)
        texts = client.inbox()
        end = texts.index("(hear 3 referee time_up)")
        self.assertEqual(texts[end + 1], "(hear 3 referee time_over)")
        self.assertEqual(server.time, 3)
        self.assertEqual(server.play_mode, "time_over")
        self.assertIn("(sense_body 3 ", [t for t in texts if t.startswith("(sense_body")][-1])

    def test_the_step_length_the_test_chooses(self):
        server = self.server(manual=False, step_ms=20, play_mode="play_on")
        client = self.client(server)
        start = time.monotonic()
        self.assertTrue(server.wait_until(lambda s: s.steps >= 50, timeout=5))
        elapsed = time.monotonic() - start
        self.assertGreater(elapsed, 0.9)
        self.assertLess(elapsed, 2.0)
        texts = client.inbox()
        bodies = [t for t in texts if t.startswith("(sense_body")]
        sees = [t for t in texts if t.startswith("(see")]
        self.assertGreaterEqual(len(bodies), 49)
        self.assertLessEqual(abs(len(sees) - len(bodies) * 2 / 3), 2)


class MoveTest(PhysicsCase):
    def test_move_by_play_mode_and_side(self):
        cases = [
            # play mode, team of the mover (second team: side r), move, where, count
            ("before_kick_off", "Red", "(move -10 5)", (-10.0, 5.0), 1),
            ("before_kick_off", "Blue", "(move -10 5)", (10.0, -5.0), 1),
            ("goal_l", "Blue", "(move -20 0)", (20.0, 0.0), 1),
            # refused: a dash of 50 in the same cycle is taken instead
            ("play_on", "Red", "(move -10 5)", (-2.7, -37.0), 0),
            ("kick_off_l", "Red", "(move -10 5)", (-2.7, -37.0), 0),
        ]
        for mode, team, move, where, count in cases:
            with self.subTest(mode=mode, team=team):
                server = self.server(play_mode=mode, left="Red", right="Blue")
                client = self.client(server, team)
                client.send(move)
                client.send("(dash 50)")
                server.step()
                state = server.player(client.side, client.unum)
                self.assertAlmostEqual(state.x, where[0])
                self.assertAlmostEqual(state.y, where[1])
                sense = client.last("sense_body")
                self.assertIn(f"(move {count})", sense)
                self.assertIn(f"(dash {1 - count})", sense)

    def test_a_move_into_the_opponent_half_is_warned(self):
        server = self.server()
        client = self.client(server)
        client.send("(move -10 0)")
        server.step()
        self.assertNotIn("(warning moving_to_opponent_field)", client.inbox())
        client.send("(move 0 -5)")
        server.step()
        self.assertIn("(warning moving_to_opponent_field)", client.inbox())


class DashTest(PhysicsCase):
    def test_dash(self):
        # from (-10, 0) facing +x in play_on; x, the reported speed and
        # stamina and effort after the last step, worked out from the rules
        cases = [
            ("full", {}, [100], -9.4, "(speed 0.24 0)", "(stamina 7945 1)"),
            ("twice", {}, [100, 100], -8.56, "(speed 0.34 0)", "(stamina 7890 1)"),
            # the recorded server's values after three dashes of 50
            ("half three times", {}, [50, 50, 50], -8.812, "(speed 0.19 0)",
             "(stamina 7985 1)"),
            ("backward", {}, [-100], -10.6, "(speed 0.24 180)", "(stamina 7845 1)"),
            ("effort 0.8", {"effort": 0.8}, [100], -9.52, "(speed 0.19 0)",
             "(stamina 7945 0.81)"),
            ("speed cut", {"vx": 1.0}, [100], -8.95, "(speed 0.42 0)", "(stamina 7945 1)"),
            # no stamina left: two unequal halves, accel 0.35, the body turned
            # by -0.1 / 0.6 rad; recovery and effort fall below 2400
            ("exhausted", {"stamina": 0}, [100], -9.65, "(speed 0.14 9)",
             "(stamina 44.91 0.995)"),
            ("zero power", {}, [0], -10.0, "(speed 0 0)", "(stamina 8000 1)"),
        ]
        for name, state, powers, x, speed, stamina in cases:
            with self.subTest(name):
                vx = state.pop("vx", 0.0)
                server, client = self.one_player(**state)
                if vx:
                    server.place_player("l", 1, -10.0, 0.0, vx=vx)
                for power in powers:
                    client.send(f"(dash {power})")
                    server.step()
                me = server.player("l", 1)
                self.assertAlmostEqual(me.x, x, places=9)
                sense = client.last("sense_body")
                self.assertIn(speed, sense)
                self.assertIn(stamina, sense)
                self.assertIn(f"(dash {len(powers)})", sense)
                if name == "exhausted":
                    self.assertAlmostEqual(me.body, math.degrees(-0.1 / 0.6))
                    self.assertAlmostEqual(me.recovery, 0.998)

    def test_a_second_body_command_in_a_cycle_is_ignored(self):
        server, client = self.one_player()
        client.send("(dash 100)(turn 90)")
        client.send("(dash 50)")
        server.step()
        self.assertAlmostEqual(server.player("l", 1).x, -9.4)
        self.assertIn("(dash 1) (turn 0)", client.last("sense_body"))
        self.assertEqual([c.result for c in server.commands()], ["done", "slot", "slot"])

    def test_stamina_effort_and_recovery_at_their_thresholds(self):
        cases = [
            # placed state; after one step without a dash
            ({"stamina": 2400}, 2444.91, 0.995, 0.998),
            ({"stamina": 2401}, 2446, 1.0, 1.0),
            ({"stamina": 4800, "effort": 0.9}, 4845, 0.91, 1.0),
            ({"stamina": 7990}, 8000, 1.0, 1.0),
            ({"stamina": 5000, "capacity": 10}, 5010, 1.0, 1.0),
        ]
        for state, stamina, effort, recovery in cases:
            with self.subTest(**state):
                server, _ = self.one_player(**state)
                server.step()
                me = server.player("l", 1)
                self.assertAlmostEqual(me.stamina, stamina)
                self.assertAlmostEqual(me.effort, effort)
                self.assertAlmostEqual(me.recovery, recovery)


class TurnTest(PhysicsCase):
    def test_turn_and_neck(self):
        cases = [
            # commands of successive cycles; body and neck (degrees) and the
            # sense_body's speed and head angle after the last step
            ("at rest", ["(turn 60)"], 60.0, 0.0, "(speed 0 -59)", "(head_angle 0)"),
            ("clipped", ["(turn 200)"], 180.0, 0.0, "(speed 0 -180)", "(head_angle 0)"),
            # 0.24 per cycle after a dash: 60 / (1 + 5 x 0.24)
            ("at speed", ["(dash 100)", "(turn 60)"], 60 / 2.2, 0.0, "(speed 0.1 -27)",
             "(head_angle 0)"),
            ("neck", ["(turn_neck 30)"], 0.0, 30.0, "(speed 0 -29)", "(head_angle 29)"),
            ("neck clipped", ["(turn_neck 120)"], 0.0, 90.0, "(speed 0 -90)",
             "(head_angle 90)"),
            ("both", ["(turn 40.00)(turn_neck -20.00)"], 40.0, -20.0, "(speed 0 -20)",
             "(head_angle -20)"),
        ]
        for name, commands, body, neck, speed, head in cases:
            with self.subTest(name):
                server, client = self.one_player()
                for command in commands:
                    client.send(command)
                    if command.startswith("(turn"):
                        # computed now, committed by the step
                        self.assertEqual(server.player("l", 1).body, 0.0)
                    server.step()
                me = server.player("l", 1)
                self.assertAlmostEqual(me.body, body)
                self.assertAlmostEqual(me.neck, neck)
                sense = client.last("sense_body")
                self.assertIn(speed, sense)
                self.assertIn(head, sense)


class KickTest(PhysicsCase):
    def test_kick_effectiveness(self):
        cases = [
            # ball distance and direction from the kicker (facing +x), power,
            # direction of the kick; the acceleration the rules give
            ("touching ahead", 0.385, 0.0, 100, 0, 2.7),
            ("near, 30 degrees", 0.6, 30.0, 100, 0, 2.7 * (1 - 30 / 720 - 0.25 * 0.215 / 0.7)),
            ("edge behind", 1.08, 180.0, 100, 0, 2.7 * (1 - 0.25 - 0.25 * 0.695 / 0.7)),
            ("half power across", 1.0, 90.0, 50, 45, 1.35 * (1 - 0.125 - 0.25 * 0.615 / 0.7)),
            ("backward power", 0.5, 0.0, -100, 0, -2.7 * (1 - 0.25 * 0.115 / 0.7)),
            ("out of reach", 1.1, 0.0, 100, 0, None),
        ]
        for name, distance, angle, power, direction, accel in cases:
            with self.subTest(name):
                server, client = self.one_player(x=0.0)
                bx = distance * math.cos(math.radians(angle))
                by = distance * math.sin(math.radians(angle))
                server.place_ball(bx, by)
                client.send(f"(kick {power} {direction})")
                server.step()
                ball = server.ball()
                if accel is None:
                    self.assertEqual((ball.x, ball.y, ball.vx), (bx, by, 0.0))
                    self.assertIn("(kick 0)", client.last("sense_body"))
                    continue
                ux, uy = math.cos(math.radians(direction)), math.sin(math.radians(direction))
                self.assertAlmostEqual(ball.x, bx + accel * ux, places=9)
                self.assertAlmostEqual(ball.y, by + accel * uy, places=9)
                self.assertAlmostEqual(math.hypot(ball.vx, ball.vy), abs(accel) * 0.94)
                self.assertIn("(kick 1)", client.last("sense_body"))

    def test_ball_speed_cut_and_refused_kicks(self):
        server, client = self.one_player(x=0.0)
        server.place_ball(0.385, 0.0, vx=2.5)
        client.send("(kick 100 0)")
        server.step()
        ball = server.ball()
        self.assertAlmostEqual(ball.x, 3.385)
        self.assertAlmostEqual(ball.vx, 3.0 * 0.94)

        server, client = self.one_player(x=0.0, play_mode="before_kick_off")
        server.place_ball(0.385, 0.0)
        client.send("(kick 100 0)")
        client.send("(dash 100)")   # the refused kick took the body command
        server.step()
        self.assertEqual(server.ball().x, 0.385)
        self.assertIn("(kick 0) (dash 0)", client.last("sense_body"))

    def test_the_first_kick_of_a_kick_off_starts_play_on(self):
        server, client = self.one_player(x=-0.5, play_mode="before_kick_off")
        server.kick_off()
        client.inbox()
        client.send("(kick 50 0)")
        server.step()
        self.assertEqual(server.play_mode, "play_on")
        texts = client.inbox()
        self.assertIn("(hear 0 referee play_on)", texts)
        self.assertLess(texts.index("(hear 0 referee play_on)"),
                        texts.index(next(t for t in texts if t.startswith("(sense_body 1 "))))
        self.assertGreater(server.ball().x, 0.5)


# A see the recording server sent: player 2 at (-1.5, 0) turned to face the
# left goal (by its flags' directions, a sixth of a degree short of 180,
# so the line is at -90), the ball felt behind it, its goalie 9 m ahead
# running away; the far player 3, told as "(p) 49.4 0" by the server's
# draw, is left out here.
RECORDED_SEE = (
    '(see 1 ((F) 1.5 -180) ((f l t) 61.6 34) ((f l b) 61.6 -34) ((f g l b) 51.4 -8) '
    '((g l) 50.9 0) ((f g l t) 51.4 8) ((f p l b) 40 -30) ((f p l c) 34.5 0) ((f p l t) 40 30) '
    '((f t l 50) 62.2 39) ((f b l 50) 62.2 -39) ((f l 0) 56.3 0) ((f l t 10) 56.8 10) '
    '((f l t 20) 59.7 20) ((f l t 30) 63.4 28) ((f l b 10) 56.8 -10) ((f l b 20) 59.7 -19) '
    '((f l b 30) 63.4 -28) ((B) 1.5 -180) ((p "ProbeTeam" 1 goalie) 9 0 0.18 0 4 4) '
    '((l l) 50.9 -90))')
RECORDED_LOW_SEE = ("(see 0 ((f c) 0) ((f g r b) 6) ((g r) 0) ((f g r t) -6) ((f p r c) 0) "
                    "((f r 0) 0) ((f r t 10) -8) ((f r t 20) -17) ((f r b 10) 8) "
                    "((f r b 20) 17) ((b) 0) ((l r) 90))")


class SeeTest(PhysicsCase):
    def test_a_recorded_see(self):
        server = self.server(play_mode="play_on", left="ProbeTeam")
        server.place_player("l", 1, -10.5, 0.0, body=-176.0, vx=-0.12, goalie=True)
        server.expect_agent("l", 2, -1.5, 0.0, body=179.83)
        client = self.client(server, "ProbeTeam")
        server.step(2)
        self.assertEqual(client.last("see"), RECORDED_SEE)

    def test_a_recorded_low_quality_see(self):
        server = self.server()
        client = self.client(server)
        server.place_ball(5.0, 0.0)
        client.send("(move -10 0)")
        client.send("(change_view narrow low)")
        server.step()
        texts = client.inbox()
        self.assertIn("(sense_body 0 (view_mode low narrow) (stamina 8000 1) (speed 0 0) "
                      "(head_angle 0) (kick 0) (dash 0) (turn 0) (say 0) (turn_neck 0) "
                      "(catch 0) (move 1) (change_view 1))", texts)
        self.assertEqual([t for t in texts if t.startswith("(see")][-1], RECORDED_LOW_SEE)

    def test_ball_and_players_by_distance(self):
        cases = [
            # what is placed (x, y from the viewer at (0, 0) facing +x), its text
            ("ball 8.5 m", "ball", 8.5, 0.0, {}, "((b) 8.2 0 0 0)"),
            ("ball 25 m", "ball", 25.0, 0.0, {}, "((b) 24.5 0 0 0)"),
            ("ball 35 m", "ball", 35.0, 0.0, {}, "((b) 36.6 0)"),
            ("ball 62.5 m", "ball", 62.5, 0.0, {}, "((b) 60.3 0)"),
            ("ball felt", "ball", 0.0, 2.0, {}, "((B) 2 90)"),
            ("ball behind", "ball", 0.0, 4.0, {}, None),
            ("ball moving", "ball", 10.0, 0.0, {"vx": 0.34, "vy": 1.0}, "((b) 10 0 0.4 5.7)"),
            ("opponent 15 m", "r", 15.0, 0.0, {"body": 90}, '((p "Rivals" 5) 14.9 0 0 0 90 90)'),
            ("goalie 15 m", "r", 15.0, 0.0, {"body": 90, "neck": -30, "goalie": True},
             '((p "Rivals" 5 goalie) 14.9 0 0 0 90 60)'),
            ("opponent 35 m", "r", 35.0, 0.0, {}, '((p "Rivals") 36.6 0)'),
            ("opponent 45 m", "r", 45.0, 0.0, {}, '((p "Rivals") 44.7 0)'),
            ("opponent 55 m", "r", 55.0, 0.0, {}, "((p) 54.6 0)"),
            ("teammate felt behind", "l", -1.5, 0.0, {}, "((P) 1.5 180)"),
            ("opponent at 30 degrees", "r", 10 * math.cos(math.radians(30)), -5.0,
             {"body": -30, "neck": 60}, '((p "Rivals" 5) 10 -30 0 0 -30 30)'),
        ]
        for name, what, x, y, extra, text in cases:
            with self.subTest(name):
                server = self.server(play_mode="before_kick_off", left="Red", right="Rivals")
                server.expect_agent("l", 1, 0.0, 0.0, body=0.0)
                client = self.client(server)
                if what == "ball":
                    server.place_ball(x, y, **extra)
                else:
                    server.place_ball(-30.0, 30.0)
                    server.place_player(what, 5, x, y, **extra)
                server.step(2)
                see = client.last("see")
                objects = re.findall(r"\(\((?:[bBpP]|p \"[^\"]*\"[^)]*)\)[^)]*\)", see)
                self.assertEqual(objects, [text] if text else [], see)

    def test_players_in_the_order_of_side_and_number(self):
        server = self.server(play_mode="play_on", left="Red", right="Rivals")
        server.expect_agent("l", 4, 0.0, 0.0, body=0.0)
        client = self.client(server)
        for side, unum, x, y in (("r", 2, 10.0, 1.0), ("l", 3, 20.0, -1.0),
                                 ("r", 1, 5.0, 0.0), ("l", 5, 12.0, 0.0)):
            server.place_player(side, unum, x, y)
        server.step(2)
        players = re.findall(r'\(\(p "(\w+)" (\d+)\)', client.last("see"))
        self.assertEqual(players, [("Red", "3"), ("Red", "5"), ("Rivals", "1"), ("Rivals", "2")])

    def test_lines(self):
        cases = [
            # viewer (global), head direction (degrees), lines
            ((-10.0, 0.0), 0.0, ["((l r) 62.8 90)"]),
            ((0.0, 0.0), 45.0, ["((l b) 47.9 -45)"]),
            ((40.0, -25.0), -90.0, ["((l t) 9 90)"]),
            ((-55.0, 0.0), 0.0, ["((l l) 2.5 90)", "((l r) 107.8 90)"]),
            # facing a line squarely: the sign of a hair decides
            ((0.0, 0.0), 90.0 - 1e-9, ["((l b) 34.1 -90)"]),
            ((0.0, 0.0), 90.0 + 1e-9, ["((l b) 34.1 90)"]),
        ]
        for (x, y), head, lines in cases:
            with self.subTest(x=x, y=y, head=head):
                self.assertEqual(field_view.line_objects(x, y, math.radians(head)), lines)

    def test_see_rate_by_view_width(self):
        cases = [
            # width, quality, sees in 12 steps, sees in every 3 cycles
            ("narrow", "high", 16, 4),
            ("normal", "high", 8, 2),
            ("wide", "high", 4, 1),
            ("narrow", "low", 32, 8),
            ("normal", "low", 16, 4),
            ("wide", "low", 8, 2),
        ]
        for width, quality, total, per_three in cases:
            with self.subTest(width=width, quality=quality):
                server = self.server()
                client = self.client(server)
                client.send(f"(change_view {width} {quality})")
                per_cycle, bodies = [], []
                for _ in range(12):
                    server.step()
                    texts = client.inbox()
                    per_cycle.append(sum(t.startswith("(see ") for t in texts))
                    bodies += [t for t in texts if t.startswith("(sense_body ")]
                self.assertEqual(sum(per_cycle), total, per_cycle)
                windows = {sum(per_cycle[i:i + 3]) for i in range(10)}
                self.assertEqual(windows, {per_three}, per_cycle)
                self.assertIn(f"(view_mode {quality} {width})", bodies[-1])
                self.assertIn("(change_view 1)", bodies[-1])


class SayTest(PhysicsCase):
    def test_say_heard_by_players_within_reach(self):
        server = self.server(play_mode="play_on", left="Red", right="Blue")
        server.expect_agent("l", 1, 0.0, 0.0, body=0.0)
        server.expect_agent("l", 2, 10.0, 0.0, body=90.0)
        server.expect_agent("l", 3, -45.0, 30.0)
        server.expect_agent("r", 1, -30.0, 10.0, body=180.0)
        speaker, mate, far = (self.client(server) for _ in range(3))
        rival = self.client(server, "Blue")
        server.step()
        for client in (speaker, mate, far, rival):
            client.inbox()

        speaker.say(server, '(say "hello")')
        self.assertEqual(speaker.inbox(), ['(hear 1 self "hello")'])
        # directions from the listener's body: 180 - 90; -18.43 - 180
        self.assertEqual(mate.inbox(), ['(hear 1 90 "hello")'])
        self.assertEqual(rival.inbox(), ['(hear 1 162 "hello")'])
        self.assertEqual(far.inbox(), [])   # 54 m away

        # one message per cycle from each team: the rival has had Red's
        mate.say(server, "(say again)")
        self.assertEqual(speaker.inbox(), ['(hear 1 0 "again")'])
        self.assertEqual(rival.inbox(), [])
        server.step()
        speaker.inbox(), rival.inbox(), mate.inbox()
        mate.say(server, "(say again)")
        self.assertEqual(rival.inbox(), ['(hear 2 166 "again")'])
        mate.inbox()

        # too long (11), an unknown character, an unquoted text that takes
        # the rest of the datagram: dropped, not counted, nobody hears
        for text in ("(say hello_world)", '(say "a,b")', "(say abc)(turn 30)"):
            speaker.send(text)
        server.step()
        self.assertEqual([t for t in mate.inbox() if t.startswith("(hear")], [])
        self.assertIn("(turn 0) (say 1)", speaker.last("sense_body"))
        self.assertEqual([(s.text, s.heard_by) for s in server.says()],
                         [("hello", [("l", 2), ("r", 1)]), ("again", [("l", 1)]),
                          ("again", [("l", 1), ("r", 1)])])
        self.assertEqual([c.result for c in server.commands("l", 1, "say")],
                         ["done", "dropped", "dropped", "dropped"])


class CatchTest(PhysicsCase):
    def goalie(self, x=-50.0, y=0.0, ball=(-49.0, 0.2)):
        server = self.server(play_mode="play_on", right="Blue")
        server.expect_agent("l", 1, x, y, body=0.0, goalie=True)
        client = self.client(server, goalie=True)
        server.place_ball(*ball)
        server.step()
        client.inbox()
        return server, client

    def test_catch_hold_moves_and_the_kick(self):
        server, client = self.goalie()
        client.say(server, "(catch 0)")
        self.assertEqual(client.inbox(), ["(hear 1 referee goalie_catch_ball_l)",
                                          "(hear 1 referee free_kick_l)"])
        me = server.player("l", 1)
        # jumped to touch the ball: 0.385 short of it along the line to it
        self.assertAlmostEqual(math.hypot(-49.0 - me.x, 0.2 - me.y), 0.385)
        self.assertAlmostEqual(math.atan2(0.2 - me.y, -49.0 - me.x), math.atan2(0.2, 1.0))
        server.step()
        self.assertIn("(catch 1)", client.last("sense_body"))
        self.assertAlmostEqual(server.player("l", 1).body, math.degrees(math.atan2(0.2, 1.0)))

        # two moves with the ball; the third is refused but counted
        for move, count in (("(move -45 5)", 1), ("(move -46 -5)", 2), ("(move -40 0)", 3)):
            client.send(move)
            server.step()
            texts = client.inbox()
            self.assertIn(f"(move {count})", [t for t in texts if t.startswith("(sense")][-1])
        self.assertIn("(error too_many_moves)", texts)
        me, ball = server.player("l", 1), server.ball()
        self.assertEqual((me.x, me.y), (-46.0, -5.0))
        self.assertAlmostEqual(math.hypot(ball.x - me.x, ball.y - me.y), 0.385)
        self.assertEqual(server.play_mode, "free_kick_l")

        client.say(server, "(kick 60 0)")
        self.assertIn(f"(hear {server.time} referee play_on)", client.inbox())
        server.step()
        self.assertGreater(server.ball().x, ball.x + 1.0)

    def test_catch_refusals_and_the_ban(self):
        cases = [
            # goalie flag, ball, play mode, result, catch count
            ("outside the area", True, (-48.0, 0.0), "play_on", "missed", 0),
            ("beside the area", True, (-49.0, 0.6), "play_on", "missed", 0),
            ("at the area's edge", True, (-48.9, -0.5), "play_on", "done", 1),
            ("not the goalie", False, (-49.0, 0.0), "play_on", "refused", 0),
            ("a set play", True, (-49.0, 0.0), "goal_kick_l", "refused", 0),
        ]
        for name, goalie, ball, mode, result, count in cases:
            with self.subTest(name):
                server = self.server(play_mode="play_on", right="Blue")
                server.expect_agent("l", 1, -50.0, 0.0, body=0.0, goalie=goalie)
                client = self.client(server, goalie=goalie)
                server.place_ball(*ball)
                server.set_play_mode(mode)
                client.send("(catch 0)")
                server.step()
                self.assertEqual(server.commands("l", 1, "catch")[-1].result, result)
                self.assertIn(f"(catch {count})", client.last("sense_body"))

        server, client = self.goalie(ball=(-48.0, 0.0))
        client.say(server, "(catch 0)")     # misses, and bans for 5 cycles
        server.place_ball(-49.0, 0.0)
        for _ in range(4):
            server.step()
            client.say(server, "(catch 0)")
        self.assertEqual([c.result for c in server.commands("l", 1, "catch")],
                         ["missed"] + ["refused"] * 4)
        server.step()
        client.say(server, "(catch 0)")
        self.assertEqual(server.commands("l", 1, "catch")[-1].result, "done")


class RefereeTest(unittest.TestCase):
    """The referee's rules on the world itself, scripted players as kickers."""

    def world(self, mode="play_on", **options):
        return physics.World(play_mode=mode, left="Red", right="Blue", **options)

    def kick_by(self, w, side, x, y, power=100, direction=0):
        """Player 2 of side, 0.4 m behind the ball put at (x, y), kicks it."""
        w.place_ball(x, y)
        kicker = w.place_player(side, 2, x - 0.4, y, body=0)
        w.execute(kicker, f"(kick {power} {direction})")
        return kicker

    def test_catch_outcomes(self):
        cases = [
            # the ball's last kicker before the catch, goalie's x, the ball
            # where he catches it; the mode
            ("nobody", None, -50.0, (-49.0, 0.0), "free_kick_l"),
            ("an opponent", "r", -50.0, (-49.0, 0.0), "free_kick_l"),
            ("a teammate", "l", -50.0, (-49.0, 0.0), "back_pass_l"),
            ("outside the area", None, -30.0, (-29.0, 0.0), "catch_fault_l"),
            # The ball's place decides, counted out to its edge (0.085 m).
            ("goalie behind his goal line", None, -52.6, (-52.0, 0.4), "free_kick_l"),
            ("goalie in the area, ball beyond it", None, -36.2, (-35.4, 0.4), "catch_fault_l"),
            ("ball just inside the grown edge", None, -36.5, (-35.92, 0.0), "free_kick_l"),
            ("ball just beyond the grown edge", None, -36.5, (-35.91, 0.0), "catch_fault_l"),
        ]
        for name, kicker, x, ball, mode in cases:
            with self.subTest(name):
                w = self.world()
                goalie = w.place_player("l", 1, x, 0.0, body=180, goalie=True)
                if kicker:
                    self.kick_by(w, kicker, x + 6.0, 0.0, power=40, direction=180)
                    for _ in range(3):
                        w.step()
                w.place_ball(*ball)
                goalie.body = 0.0
                w.execute(goalie, "(catch 0)")
                self.assertEqual(w.mode, mode, w.modes)

    def test_ball_out_and_goals(self):
        cases = [
            # ball start and velocity, last kicker's side; the mode and the ball
            ("goal", (52.0, 1.0), (2.0, 0.0), None, "goal_l", (54.0, 1.0)),
            ("own goal", (-52.0, -1.0), (-2.0, 0.0), "l", "goal_r", (-54.0, -1.0)),
            ("goal kick", (52.0, 20.0), (2.0, 0.0), "l", "goal_kick_r", (47.0, 9.16)),
            ("corner", (52.0, -20.0), (2.0, 0.0), "r", "corner_kick_l", (51.5, -33.0)),
            ("kick in", (0.0, 33.5), (0.0, 2.0), "l", "kick_in_r", (0.0, 34.0)),
            ("drop ball", (0.0, -33.5), (0.0, -2.0), None, "play_on", (0.0, -34.0)),
        ]
        for name, start, velocity, kicker, mode, ball in cases:
            with self.subTest(name):
                w = self.world()
                if kicker:
                    self.kick_by(w, kicker, -20.0, -20.0, power=1)
                w.place_ball(*start, *velocity)
                w.step()
                self.assertEqual(w.mode, mode, w.modes)
                self.assertAlmostEqual(w.ball.x, ball[0])
                self.assertAlmostEqual(w.ball.y, ball[1])
                if name == "goal":
                    self.assertEqual(w.score, {"l": 1, "r": 0})
                    self.assertEqual(w.modes[-1], (1, 1, "goal_l"))
                    for _ in range(50):
                        w.step()
                    self.assertEqual((w.time, w.mode), (1, "goal_l"))  # clock held
                    w.step()
                    self.assertEqual((w.time, w.mode), (2, "kick_off_r"))
                    self.assertEqual((w.ball.x, w.ball.y), (0.0, 0.0))
                if name == "drop ball":
                    self.assertEqual(w.modes[-1], (1, 1, "play_on"))

    def test_set_plays(self):
        w = self.world(mode="kick_off_l")
        w.place_ball(0.0, 0.0)
        ahead = w.place_player("l", 3, 5.0, 2.0)
        close = w.place_player("r", 3, 3.0, 4.0)
        w.step()
        self.assertEqual((ahead.x, ahead.y), (-0.3, 2.0))      # back to its half
        self.assertAlmostEqual(math.hypot(close.x, close.y), 9.45)  # out of the circle
        self.kick_by(w, "l", 0.0, 0.0, power=20)
        self.assertEqual(w.mode, "play_on")

        # the ball lying still for the drop-ball time in play_on
        w = self.world()
        w.place_ball(10.0, 10.0)
        for _ in range(99):
            w.step()
        self.assertEqual(w.mode, "play_on")
        w.step()
        self.assertEqual(w.modes, [(0, 0, "play_on"), (100, 100, "play_on")])

        # a set-play kicker kicking again after a dash
        w = self.world(mode="kick_in_l")
        w.place_ball(0.0, 34.0)
        kicker = self.kick_by(w, "l", 0.0, 34.0, power=5, direction=-90)
        self.assertEqual(w.mode, "play_on")
        w.step()
        w.execute(kicker, "(dash 50)")
        w.step()
        w.place_ball(kicker.x + 0.4, kicker.y)
        w.execute(kicker, "(kick 10 0)")
        self.assertEqual(w.mode, "free_kick_fault_l")

    def test_offside(self):
        w = self.world()
        w.place_player("r", 3, 10.0, 5.0)
        w.place_player("r", 4, 15.0, -5.0)
        runner = w.place_player("l", 7, 20.0, 3.0)
        self.kick_by(w, "l", 0.0, 0.0, power=30)
        w.place_ball(19.0, 3.0)
        w.execute(runner, "(kick 10 0)")       # within 2.5 m of the ball
        self.assertEqual(w.mode, "offside_l")
        self.assertEqual((w.ball.x, w.ball.y), (10.0, 3.0))
        for _ in range(31):
            w.step()
        self.assertEqual(w.mode, "free_kick_r")

    def test_half_time_and_the_end(self):
        w = self.world(params=physics.Params(half_time=3))
        for _ in range(3):
            w.step()
        self.assertEqual(w.mode, "before_kick_off")
        w.kick_off()
        self.assertEqual(w.mode, "kick_off_r")
        for _ in range(3):
            w.step()
        self.assertEqual(w.modes[-1], (6, 6, "time_over"))
        w.step()
        self.assertEqual(w.time, 6)


TEAM_CONF = team_conf("Red", {7: "Gideon"}, {"Flat": {
    7: "(M, L, (-10, -20), (-8, -15), (-30, -18), (20, -22), 15, 25, 0.5, 0.8, 0.2, 1, Y)"}})
LOC = re.compile(r"Agent->Time:\d+ Loc\(\s*(-?\d+\.\d),\s*(-?\d+\.\d),\s*(-?\d+\.\d)\)")


class AgentTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="agent_physics_")
        with open(os.path.join(self.dir, "team.conf"), "w") as conf:
            conf.write(TEAM_CONF)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_the_agent_joins_sees_its_pose_and_plays_cycles(self):
        with PhysicsServer(kick_off_after=5, end_time=30, right="Rivals", keep_sent=True,
                           lifetime=20) as server:
            server.expect_agent("l", 7, -20.0, 10.0, body=30.0)
            server.place_ball(0.0, 0.0)
            server.place_player("r", 9, 15.0, 3.0, body=180.0)
            done = subprocess.run([AGENT, "-n", "Gideon", "-h", "127.0.0.1",
                                   "-p", str(server.port)],
                                  cwd=self.dir, capture_output=True, text=True, timeout=15)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertTrue(server.wait_for(lambda d: d.text == "(bye)", timeout=3))
            texts = server.texts()
            sees = [m for m in server.sent("l", 7) if m.text.startswith("(see ")]
            modes = server.modes()
        self.assertEqual(texts[0], "(init Red (version 7.000))")
        self.assertEqual([m for _, _, m in modes], ["before_kick_off", "kick_off_l", "time_over"])
        in_game = [m for m in sees if m.step < modes[-1][0]]
        # the taker of the kick-off looks around with a wide view: a see in
        # every third cycle of the game
        self.assertGreater(len(in_game), 8)
        # it took in (nearly) every see of the game: the report counts them
        seen = re.search(r"See  processing :.* /\s+(\d+)\n", done.stderr)
        self.assertIsNotNone(seen, done.stderr)
        self.assertGreaterEqual(int(seen.group(1)), len(in_game) - 3)
        self.assertLessEqual(int(seen.group(1)), len(sees))
        if not TRACING:
            return
        with open(os.path.join(self.dir, "Red_07.log")) as log:
            text = log.read()
        # decision cycles all along the game
        self.assertGreater(text.count("Signal recv in ("), 20)
        # sees as sent, and the pose the agent found in each
        checked = 0
        for sent in in_game:
            at = text.find("Recv:-------------------------------------------------------\n"
                           + sent.text + "\n")
            if at < 0:
                continue   # replaced by a newer one before the agent read it
            end = text.find("End recv:", at)
            if text.find("SEE: estimation of global location", at, end) < 0:
                continue   # not applied (the first see of the clock's time 0)
            found = LOC.search(text, at, end)
            self.assertIsNotNone(found)
            x, y, body = map(float, found.groups())
            pose = sent.receiver
            self.assertLess(math.hypot(x - pose.x, y - pose.y), 1.0, (found.group(0), pose))
            self.assertLess(abs(field_view.wrap_degrees(body - pose.body)), 2.0)
            checked += 1
        self.assertGreater(checked, len(in_game) // 2)


if __name__ == "__main__":
    unittest.main()
