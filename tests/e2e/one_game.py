"""Test classes whose tests all read one game of the real agent, and the
agent's process in such a game."""

import contextlib
import os
import shutil
import subprocess
import tempfile
import unittest

AGENT = os.environ.get("AGENT_BIN", "agent")

TRACING = os.environ.get("AGENT_TRACE", "1") == "1"


class OneGameTest(unittest.TestCase):
    """Plays one game before the class's tests: a fresh directory with the
    class's TEAM_CONF as team.conf, then play(directory), whose result is
    cls.game; in the tracing build cls.log holds the log file LOG of that
    directory (empty in the quiet build)."""

    TEAM_CONF = ""
    LOG = ""

    @staticmethod
    def play(directory):
        raise NotImplementedError

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="agent_" + cls.__name__.lower() + "_")
        with open(os.path.join(cls.dir, "team.conf"), "w") as conf:
            conf.write(cls.TEAM_CONF)
        cls.game = cls.play(cls.dir)
        cls.log = ""
        if TRACING:
            with open(os.path.join(cls.dir, cls.LOG)) as log:
                cls.log = log.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)


@contextlib.contextmanager
def joined_agent(server, directory, name, side, unum, options=()):
    """The real agent started in directory against server, handed over once
    it has joined as (side, unum); killed on the way out when it still runs.
    Its standard error is a pipe (read it with communicate)."""
    agent = subprocess.Popen([AGENT, "-n", name, "-h", "127.0.0.1", "-p", str(server.port),
                              *options],
                             cwd=directory, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True)
    try:
        if not server.wait_until(lambda s: s.joined(side, unum), timeout=5):
            raise AssertionError(f"{name} did not join")
        yield agent
    finally:
        if agent.poll() is None:
            agent.kill()
            agent.wait()
