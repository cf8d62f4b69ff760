"""Test classes whose tests all read one game of the real agent."""

import os
import shutil
import tempfile
import unittest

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
