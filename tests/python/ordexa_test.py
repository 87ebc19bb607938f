"""What the module's tests share: a settings home of their own for the module and for ordexa-cli,
the fixtures, ordexa-cli run on the same files, and numbers in the text the CLI prints them in.

The core context starts at the module's first use and reads its settings then, so this module must
be imported before anything opens a document."""

import math
import os
import subprocess
import tempfile
import unittest

FIXTURES = os.environ.get("ORDEXA_FIXTURES", os.path.join(os.path.dirname(__file__), "..", "fixtures"))
CLI = os.environ.get("ORDEXA_CLI", "ordexa-cli")

_home = tempfile.TemporaryDirectory(prefix="ordexa-python-")
HOME = _home.name
# An empty custom-curve catalogue, as the CLI's own tests use: the demo catalogue of a fresh settings
# folder defines "gauss", which would take the place of the built-in Gauss peak of the fixtures.
os.makedirs(os.path.join(HOME, "Brindle", "Ordexa"), exist_ok=True)
with open(os.path.join(HOME, "Brindle", "Ordexa", "CustomCurves.ini"), "w", newline="") as f:
    f.write("' no custom curves\r\n")
os.environ["XDG_CONFIG_HOME"] = HOME
os.environ["XDG_DATA_HOME"] = HOME

import ordexa  # noqa: E402  (after the settings home is in place)


def fixture(*parts):
    return os.path.join(FIXTURES, *parts)


class CliError(Exception):
    pass


def cli(*args, check=True):
    """ordexa-cli's standard output; CliError with the message of its "error: " line on failure."""
    run = subprocess.run([CLI, *args], capture_output=True, env=os.environ)
    if check and run.returncode != 0:
        lines = [l for l in run.stderr.decode().splitlines() if l.startswith("error: ")]
        raise CliError(lines[-1][len("error: "):] if lines else run.stderr.decode())
    return run.stdout.decode()


def cli_error(*args):
    """The message ordexa-cli prints after "error: " for a command that must fail."""
    try:
        cli(*args)
    except CliError as e:
        return str(e)
    raise AssertionError("ordexa-cli %s did not fail" % " ".join(args))


def one_line(message):
    """A message as ordexa-cli prints it: line breaks become blanks."""
    return message.replace("\r", " ").replace("\n", " ")


def general(x, digits=15):
    """A number in the program's general format (as ordexa-cli prints it): %G with `digits`
    significant digits, trailing zeros dropped, the exponent without "+" and leading zeros."""
    if math.isnan(x):
        return "NAN"
    if math.isinf(x):
        return "INF" if x > 0 else "-INF"
    text = format(x, ".%dG" % digits)
    if "E" in text:
        mantissa, exponent = text.split("E")
        sign = "-" if exponent.startswith("-") else ""
        text = mantissa + "E" + sign + exponent.lstrip("+-").lstrip("0")
    return text


def tree_rows(path):
    """`ordexa-cli tree FILE --paths` as (kind, title, path) rows."""
    rows = []
    for line in cli("tree", path, "--paths").splitlines():
        kind, title, item_path = line.lstrip(" ").split("\t")
        rows.append((kind, title, item_path))
    return rows


class TempDir(unittest.TestCase):
    """A test case with a temporary folder of its own, self.tmp."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="ordexa-test-")
        self.tmp = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()
