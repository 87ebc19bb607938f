"""The unity build's grouping and check (cmake/unity_groups.py): sources that could change each other's
meaning never share a unit, and a unit whose sources came to conflict after grouping is refused."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "cmake", "unity_groups.py")
FIXTURES = os.path.join(HERE, "..", "fixtures", "unity")


def run(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)


class Sources:
    """Sources written into a temporary folder."""

    def __init__(self, texts):
        self.dir = tempfile.TemporaryDirectory()
        self.paths = {}
        for name, text in texts.items():
            path = os.path.join(self.dir.name, name)
            with open(path, "w") as f:
                f.write(text)
            self.paths[name] = path

    def groups(self, size=8):
        out = os.path.join(self.dir.name, "groups.txt")
        result = run("group", str(size), out, *sorted(self.paths.values()))
        if result.returncode != 0:
            raise AssertionError(result.stdout + result.stderr)
        with open(out) as f:
            return [sorted(os.path.basename(p) for p in line.rstrip("\n").split("\t")) for line in f]


class UnityTest(unittest.TestCase):
    def sources(self, texts):
        s = Sources(texts)
        self.addCleanup(s.dir.cleanup)
        return s


class TheLoadErrorPair(unittest.TestCase):
    """Two helpers named loadError in anonymous namespaces, one taking const std::string&, the other
    std::string_view: together the second source's call silently takes the first one's helper."""

    def setUp(self):
        self.sources = [os.path.join(FIXTURES, name) for name in ("DocumentLoad.cpp", "BinaryLoad.cpp")]

    def test_are_grouped_apart(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "groups.txt")
            self.assertEqual(run("group", "8", out, *self.sources).returncode, 0)
            with open(out) as f:
                self.assertEqual(len(f.read().splitlines()), 2)

    def test_a_unit_of_both_is_refused_naming_the_helper_and_both_files_and_is_not_written(self):
        with tempfile.TemporaryDirectory() as tmp:
            unit = os.path.join(tmp, "unity_1.cpp")
            with open(unit, "w") as f:
                f.write("// a unit of an earlier build\n")
            result = run("unit", unit, *self.sources)
            self.assertEqual(result.returncode, 1)
            self.assertIn("loadError (function in %s)" % self.sources[0], result.stdout)
            self.assertIn("loadError (function in %s)" % self.sources[1], result.stdout)
            self.assertFalse(os.path.exists(unit))

    def test_each_alone_makes_a_unit_that_includes_it_by_a_path_relative_to_the_unit(self):
        with tempfile.TemporaryDirectory() as tmp:
            unit = os.path.join(tmp, "unity_1.cpp")
            self.assertEqual(run("unit", unit, self.sources[0]).returncode, 0)
            with open(unit) as f:
                includes = [line.split('"')[1] for line in f if line.startswith("#include")]
            self.assertEqual(len(includes), 1)
            self.assertFalse(os.path.isabs(includes[0]))
            self.assertEqual(os.path.normpath(os.path.join(tmp, includes[0])), os.path.normpath(self.sources[0]))


class WhatKeepsSourcesApart(UnityTest):
    # (what the case shows, first source, second source, may they share a unit)
    CASES = [
        ("a static function and a use of its name",
         "static int scale(int v) { return 2 * v; }\n",
         "int f() { return scale(1.5); }\n", False),
        ("a file-scope variable and a use of its name",
         "namespace { const double kTolerance = 1e-9; }\n",
         "namespace ordexa { bool near(double a) { return a < kTolerance; } }\n", False),
        ("a type and the same type name declared again",
         "namespace { struct Recorder { int n; }; }\n",
         "namespace { struct Recorder { double x; }; }\n", False),
        ("a macro and a source that tests it",
         "#define ORDEXA_THREAD_SANITIZER 1\nint a() { return ORDEXA_THREAD_SANITIZER; }\n",
         "#if ORDEXA_THREAD_SANITIZER\nint b() { return 1; }\n#endif\n", False),
        ("a using-directive in one source only",
         "using namespace ordexa;\nint a();\n",
         "int b();\n", False),
        ("the same using-directive in both",
         "using namespace ordexa;\nint a() { return 1; }\n",
         "using namespace ordexa;\nint b() { return 2; }\n", True),
        ("the same namespace alias in both",
         "namespace fs = std::filesystem;\nint a(fs::path p);\n",
         "namespace fs = std::filesystem;\nint b(fs::path p);\n", True),
        ("one name for two namespaces",
         "namespace fs = std::filesystem;\nint a(fs::path p);\n",
         "namespace fs = boost::filesystem;\nint b(fs::path p);\n", False),
        ("a member call of the same name is not a use",
         "namespace { int run(int v) { return v; } }\n",
         "struct Job;\nint b(Job& j, Job* p) { return j.run() + p->run(); }\n", True),
        ("names in comments and strings are not uses",
         "namespace { int helper() { return 1; } }\n",
         "// helper\nconst char* b() { return \"helper\"; }\n", True),
        ("names declared inside functions and classes are their own",
         "int a() { int count = 1; return count; }\nstruct A { int count; };\n",
         "int b() { int count = 2; return count; }\n", True),
        ("gtest's TEST macros declare nothing of their own",
         "TEST(Suite, One) { EXPECT_EQ(1, 1); }\n",
         "TEST(Suite, Two) { EXPECT_EQ(2, 2); }\n", True),
    ]

    def test_cases(self):
        for what, first, second, together in self.CASES:
            with self.subTest(what):
                groups = self.sources({"a.cpp": first, "b.cpp": second}).groups()
                self.assertEqual(groups, [["a.cpp", "b.cpp"]] if together else [["a.cpp"], ["b.cpp"]])


class Grouping(UnityTest):
    def test_groups_hold_at_most_the_size_and_keep_the_sorted_order(self):
        texts = {"s%02d.cpp" % i: "int f%d() { return %d; }\n" % (i, i) for i in range(10)}
        self.assertEqual(self.sources(texts).groups(size=4),
                         [["s00.cpp", "s01.cpp", "s02.cpp", "s03.cpp"], ["s04.cpp", "s05.cpp", "s06.cpp", "s07.cpp"],
                          ["s08.cpp", "s09.cpp"]])

    def test_a_source_with_qt_meta_objects_stays_alone(self):
        groups = self.sources({"a.cpp": "class A : public QObject { Q_OBJECT };\n#include \"a.moc\"\n",
                          "b.cpp": "int b();\n", "c.cpp": "int c();\n"}).groups()
        self.assertEqual(groups, [["a.cpp"], ["b.cpp", "c.cpp"]])

    def test_a_source_that_defines_a_macro_before_an_include_stays_alone(self):
        groups = self.sources({"a.cpp": "#include <cmath>\n#define EIGEN_NO_DEBUG\n#include <Eigen/Dense>\n",
                               "b.cpp": "#include <Eigen/Dense>\nint b();\n", "c.cpp": "int c();\n"}).groups()
        self.assertEqual(groups, [["a.cpp"], ["b.cpp", "c.cpp"]])

    def test_a_source_that_includes_kernel_headers_stays_alone(self):
        groups = self.sources({"a.cpp": "#include <asm/termbits.h>\nint a();\n",
                               "b.cpp": "#include <termios.h>\nint b();\n", "c.cpp": "int c();\n"}).groups()
        self.assertEqual(groups, [["a.cpp"], ["b.cpp", "c.cpp"]])

    def test_a_later_source_joins_the_first_group_it_does_not_conflict_with(self):
        groups = self.sources({"a.cpp": "static int h() { return 1; }\nint a() { return h(); }\n",
                          "b.cpp": "static int h() { return 2; }\nint b() { return h(); }\n",
                          "c.cpp": "int c();\n"}).groups()
        self.assertEqual(groups, [["a.cpp", "c.cpp"], ["b.cpp"]])


class TheUnit(UnityTest):
    def test_is_not_rewritten_when_its_text_is_the_same(self):
        s = self.sources({"a.cpp": "int a();\n", "b.cpp": "int b();\n"})
        unit = os.path.join(s.dir.name, "unity_1.cpp")
        self.assertEqual(run("unit", unit, s.paths["a.cpp"], s.paths["b.cpp"]).returncode, 0)
        os.utime(unit, (1, 1))
        self.assertEqual(run("unit", unit, s.paths["a.cpp"], s.paths["b.cpp"]).returncode, 0)
        self.assertEqual(os.stat(unit).st_mtime, 1)
        with open(unit) as f:
            self.assertEqual([line for line in f if line.startswith("#include")],
                             ['#include "a.cpp"\n', '#include "b.cpp"\n'])

    def test_an_edit_that_brings_two_sources_of_a_group_into_conflict_stops_the_build(self):
        s = self.sources({"a.cpp": "int a() { return 1; }\n", "b.cpp": "int b() { return 2; }\n"})
        self.assertEqual(s.groups(), [["a.cpp", "b.cpp"]])
        with open(s.paths["b.cpp"], "w") as f:
            f.write("namespace { int a(long) { return 3; } }\nint b() { return a(2L); }\n")
        result = run("unit", os.path.join(s.dir.name, "unity_1.cpp"), s.paths["a.cpp"], s.paths["b.cpp"])
        self.assertEqual(result.returncode, 1)
        self.assertIn("configure again", result.stdout)

    def test_a_source_that_came_to_need_compiling_as_itself_stops_the_build(self):
        s = self.sources({"a.cpp": "int a() { return 1; }\n", "b.cpp": "int b() { return 2; }\n"})
        with open(s.paths["b.cpp"], "w") as f:
            f.write("#define _GNU_SOURCE\n#include <fcntl.h>\nint b() { return 2; }\n")
        result = run("unit", os.path.join(s.dir.name, "unity_1.cpp"), s.paths["a.cpp"], s.paths["b.cpp"])
        self.assertEqual(result.returncode, 1)
        self.assertIn("b.cpp has to be compiled as itself", result.stdout)


if __name__ == "__main__":
    unittest.main()
