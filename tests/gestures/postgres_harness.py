"""Boards on a PostgreSQL database of the test's own, and a colleague's psql session beside them."""

import contextlib
import os
import select
import subprocess
import time
import unittest

from harness import DEMODB_PROGRAM, TIME_LIMIT, GestureTest, demo_folder, start

POSTGRES_SERVER = os.environ.get("VELORA_TEST_PG", "")


class PostgresSession:
    """A psql session of its own, as a colleague's program on the same database: statements run in it in
    turn, and a transaction it begins keeps its locks until it ends it or the session closes."""

    def __init__(self, connection_arguments):
        self.process = start(["psql", *connection_arguments, "-qtAX", "-v", "ON_ERROR_STOP=1"],
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.said = b""
        self.runs = 0

    def run(self, statements):
        """Runs statements and returns once they ended; fails when one fails."""
        self.runs += 1
        done = f"done {self.runs}"
        # To standard error, which psql does not buffer, so that the end shows as it comes.
        self.process.stdin.write(f"{statements};\n\\warn {done}\n".encode())
        self.process.stdin.flush()
        deadline = time.monotonic() + TIME_LIMIT
        while True:
            line = self._line(deadline)
            if line == done:
                return
            if line.startswith("ERROR:"):
                raise AssertionError(f"psql: {line}")

    def _line(self, deadline):
        stream = self.process.stderr.fileno()
        while b"\n" not in self.said:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([stream], [], [], left)[0]:
                raise AssertionError(f"timed out after {TIME_LIMIT:g} s waiting for psql")
            said = os.read(stream, 4096)
            if not said:
                raise AssertionError(f"psql ended: {self.said.decode()}")
            self.said += said
        line, _, self.said = self.said.partition(b"\n")
        return line.decode()

    def close(self):
        self.process.stdin.close()
        self.process.wait(TIME_LIMIT)
        self.process.stderr.close()


def postgres_data_link(host, port, database):
    text = ("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
            "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\""
            f"Driver=PostgreSQL Unicode;Server={host};Port={port};Database={database};Uid=postgres\"\r\n")
    return b"\xff\xfe" + text.encode("utf-16-le")


def quoted(text):
    """text as an SQL string literal."""
    return "'" + text.replace("'", "''") + "'"


class PostgresGestureTest(GestureTest):
    """Tests whose boards use a demo database of their own on the PostgreSQL server VELORA_TEST_PG names,
    made for each test. Skipped without a server, and failed under CI, which has one."""

    @classmethod
    def setUpClass(cls):
        if not POSTGRES_SERVER:
            if os.environ.get("CI") == "true":
                raise AssertionError("VELORA_TEST_PG is not set: PostgreSQL is needed")
            raise unittest.SkipTest("needs PostgreSQL: VELORA_TEST_PG=host:port "
                                    "(source scripts/postgres-for-tests.sh)")
        super().setUpClass()

    def setUp(self):
        self.host, self.port = POSTGRES_SERVER.split(":")
        self.database = f"velora_gestures_{os.getpid()}"
        self.client("createdb", self.database)
        self.addCleanup(self.client, "dropdb", "--if-exists", "--force", self.database)
        subprocess.run([DEMODB_PROGRAM, "--postgres",
                        f"host={self.host} port={self.port} dbname={self.database} user=postgres", "--demo"],
                       check=True, capture_output=True)

    def client(self, program, *arguments):
        subprocess.run([program, "-h", self.host, "-p", self.port, "-U", "postgres", *arguments], check=True,
                       capture_output=True)

    def psql(self, statements):
        """What psql prints of statements run on the test's database."""
        return subprocess.run(["psql", "-h", self.host, "-p", self.port, "-U", "postgres", "-d", self.database,
                               "-qtAXc", statements], check=True, capture_output=True, text=True).stdout.strip()

    @contextlib.contextmanager
    def colleague(self):
        """A session of the test's database, as another program, until the block ends."""
        session = PostgresSession(["-h", self.host, "-p", self.port, "-U", "postgres", "-d", self.database])
        try:
            yield session
        finally:
            session.close()

    def folder(self, settings=""):
        """A demo folder whose board uses the test's database."""
        folder = demo_folder(settings)
        with open(os.path.join(folder, "ZRVelora.udl"), "wb") as link:
            link.write(postgres_data_link(self.host, self.port, self.database))
        return folder
