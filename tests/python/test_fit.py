"""ordexa.fit, ordexa.fit_regions and ordexa.fit_scan against `ordexa-cli fit` and `fit-scan` on the
same files: the same numbers as printed, the same saved documents, and calls broken off by a callback."""

import filecmp
import math
import os
import signal
import subprocess
import sys
import time
import unittest
import warnings

from ordexa_test import TempDir, cli, cli_error, fixture, general, one_line, ordexa

C1S = fixture("regions", "c1s.xps")
AG3D = fixture("regions", "ag3d-fit.xps")
DOUBLET = fixture("fit", "doublet.fit")
MAP = fixture("scans", "map-acq.xpd")
DAMAGED = fixture("regions", "beam-damage.xps")


def printed_fit(text):
    """`fit`'s lines as {name: [value, error, reason]} texts, chi2 and reduced chi2 among them."""
    rows = {}
    for line in text.splitlines():
        name, *fields = line.split("\t")
        rows[name] = fields
    return rows


def module_fit(path, item_path, **options):
    doc = ordexa.open(path)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        result = ordexa.fit(doc[item_path], **options)
    return doc, result


class FitTest(TempDir):
    def assert_same_as_printed(self, result, printed, errors):
        self.assertEqual(list(result.values), [n for n in printed if n not in ("chi2", "reduced chi2")])
        for name, value in result.values.items():
            self.assertEqual(general(value), printed[name][0], name)
            if errors:
                self.assertEqual(general(result.errors[name]), printed[name][1], name)
            else:
                self.assertTrue(math.isnan(result.errors[name]))
        self.assertEqual(general(result.chi2), printed["chi2"][0])
        if errors:
            self.assertEqual(general(result.reduced_chi2), printed["reduced chi2"][0])
        else:
            self.assertTrue(math.isnan(result.reduced_chi2))

    def test_fits_give_the_clis_numbers_and_documents(self):
        with open(DOUBLET, encoding="cp1252", newline="") as f:
            doublet_text = f.read()
        cases = [
            ("own model, quad", C1S, "C 1s", {}, []),
            ("own model, simplex", C1S, "C 1s", {"method": "simplex"}, ["--method", "simplex"]),
            ("own model, lm", C1S, "C 1s", {"method": "lm"}, ["--method", "lm"]),
            ("model file, lm", AG3D, "Ag 3d", {"model": DOUBLET, "method": "lm"}, ["--model", DOUBLET, "--method", "lm"]),
            ("model text, quad", AG3D, "Ag 3d", {"model": doublet_text}, ["--model", DOUBLET]),
        ]
        for name, path, item_path, options, cli_options in cases:
            with self.subTest(name):
                out = os.path.join(self.tmp, "cli.xps")
                printed = printed_fit(cli("fit", path, item_path, *cli_options, "--out", out))
                doc, result = module_fit(path, item_path, **options)
                self.assert_same_as_printed(result, printed, errors=options.get("method") == "lm")
                self.assertTrue(doc.changed)
                saved = os.path.join(self.tmp, "module.xps")
                doc.save(saved)
                self.assertTrue(filecmp.cmp(out, saved, shallow=False), name)
                doc.close()

    def test_a_fit_is_one_step_of_the_documents_history(self):
        with ordexa.open(C1S) as doc:
            before = os.path.join(self.tmp, "before.xps")
            doc.save(before)
            ordexa.fit(doc["C 1s"], method="lm")
            self.assertTrue(doc.changed)
            doc.undo()
            self.assertFalse(doc.changed)
            again = os.path.join(self.tmp, "again.xps")
            doc.save(again)
            self.assertTrue(filecmp.cmp(before, again, shallow=False))

    def test_a_callback_that_answers_true_breaks_the_fit_off_and_leaves_the_region_as_it_was(self):
        calls = []

        def stop(done, total):
            calls.append((done, total))
            return True

        with ordexa.open(C1S) as doc:
            before = os.path.join(self.tmp, "before.xps")
            doc.save(before)
            with self.assertRaises(ordexa.Error) as raised:
                ordexa.fit(doc.root, method="lm", progress=stop)
            self.assertEqual(str(raised.exception), "Aborted by user")
            self.assertNotIsInstance(raised.exception, ordexa.Interrupted)
            self.assertEqual(len(calls), 1)
            self.assertEqual(calls[0][1], 100)
            self.assertFalse(doc.changed)
            after = os.path.join(self.tmp, "after.xps")
            doc.save(after)
            self.assertTrue(filecmp.cmp(before, after, shallow=False))

    def test_fit_errors_carry_the_clis_message(self):
        not_fit = os.path.join(self.tmp, "notfit.fit")
        with open(not_fit, "w") as f:
            f.write("no header\n")
        cases = [
            ("unknown method", {"method": "newton"}, ["--method", "newton"]),
            ("not a fit settings file", {"model": not_fit}, ["--model", not_fit]),
        ]
        for name, options, cli_options in cases:
            with self.subTest(name), ordexa.open(C1S) as doc:
                with self.assertRaises(ordexa.Error) as raised:
                    ordexa.fit(doc["C 1s"], **options)
                self.assertEqual(one_line(str(raised.exception)), cli_error("fit", C1S, "C 1s", *cli_options))
                self.assertFalse(doc.changed)
        with ordexa.open(MAP) as doc, self.assertRaises(ordexa.Error) as raised:
            ordexa.fit(doc.root)
        self.assertEqual(str(raised.exception), cli_error("fit", MAP, "Au(111) map"))


class FitRegionsTest(TempDir):
    """Fit all over regions of three documents: each region as `fit` fits it on its own."""

    REGIONS = [(C1S, "C 1s"), (AG3D, "Ag 3d"), (DAMAGED, "O 1s damaged")]

    def saved(self, doc, name):
        path = os.path.join(self.tmp, name)
        doc.save(path)
        return path

    def test_each_region_gets_the_numbers_and_document_of_fit(self):
        docs = [ordexa.open(path) for path, _ in self.REGIONS]
        before = [self.saved(doc, "before%d.xps" % k) for k, doc in enumerate(docs)]
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            results = ordexa.fit_regions([doc[item] for doc, (_, item) in zip(docs, self.REGIONS)], method="lm")
        self.assertEqual(len(results), 3)
        for k, (path, item) in enumerate(self.REGIONS[:2]):
            with self.subTest(item):
                out = os.path.join(self.tmp, "cli%d.xps" % k)
                printed = printed_fit(cli("fit", path, item, "--method", "lm", "--out", out))
                self.assertEqual(results[k].problem, "")
                FitTest.assert_same_as_printed(self, results[k], printed, errors=True)
                # One step of its own document.
                self.assertTrue(docs[k].changed)
                docs[k].undo()
                self.assertFalse(docs[k].changed)
                docs[k].redo()
                self.assertTrue(filecmp.cmp(out, self.saved(docs[k], "module%d.xps" % k), shallow=False))
        # The region without a model is passed over with fit's message and left as it was.
        self.assertEqual(results[2].problem, cli_error("fit", DAMAGED, "O 1s damaged"))
        self.assertEqual(results[2].values, {})
        self.assertTrue(math.isnan(results[2].chi2))
        self.assertFalse(docs[2].changed)
        self.assertTrue(filecmp.cmp(before[2], self.saved(docs[2], "after2.xps"), shallow=False))
        for doc in docs:
            doc.close()

    def test_a_break_after_the_first_region_takes_every_region_back(self):
        calls = []

        def stop_halfway(done, total):
            calls.append(done)
            return done >= 50

        docs = [ordexa.open(path) for path, _ in self.REGIONS[:2]]
        before = [self.saved(doc, "before%d.xps" % k) for k, doc in enumerate(docs)]
        with self.assertRaises(ordexa.Error) as raised:
            ordexa.fit_regions([doc.root for doc in docs], method="lm", progress=stop_halfway)
        self.assertEqual(str(raised.exception), "Aborted by user")
        # The callable saw the first region end before it broke off, and nothing after the break.
        self.assertEqual(calls[-1], 50)
        self.assertEqual(calls, sorted(calls))
        for k, doc in enumerate(docs):
            self.assertFalse(doc.changed)
            self.assertTrue(filecmp.cmp(before[k], self.saved(doc, "after%d.xps" % k), shallow=False))
            doc.close()

    def test_what_is_not_a_region_is_refused_before_anything_is_fitted(self):
        with ordexa.open(C1S) as doc, ordexa.open(MAP) as scan:
            with self.assertRaises(ordexa.Error) as raised:
                ordexa.fit_regions([doc.root, scan.root])
            self.assertEqual(str(raised.exception), "\"Au(111) map\" is not a region")
            self.assertFalse(doc.changed)
            with self.assertRaises(ordexa.Error) as raised:
                ordexa.fit_regions([doc.root], method="newton")
            self.assertEqual(one_line(str(raised.exception)), cli_error("fit", C1S, "C 1s", "--method", "newton"))


# A region of 20 Gaussians on 5,000 points whose simplex fit takes seconds, broken off by Ctrl+C: what
# came out of the call, and whether the document is as it was.
INTERRUPTED_FIT = r"""
import math, sys
import ordexa_test, ordexa
path = sys.argv[1]
lines = ["[Region]", "Title=Many peaks", "Start=0", "End=50", "Step=0.01", "AxisBindingEn=-1", "[Fit]"]
for p in range(20):
    lines += ["PeakType Gauss", "pos\t%g\tFalse\t-INF\tINF\t" % (2.3 + 2.4 * p), "amp\t80\tFalse\t0\tINF\t",
              "wid\t1.4\tFalse\t0.1\t5\t"]
lines += ["[Data]", "#X Eq 0 0.01"]
for i in range(5000):
    x = i * 0.01
    lines.append(repr(1 + sum(100 * math.exp(-((x - 2 - 2.4 * p) / 0.6) ** 2) for p in range(20))))
with open(path, "w", newline="") as f:
    f.write("\r\n".join(lines + ["[EndRegion]", ""]))
doc = ordexa.open(path)
print("ready", flush=True)
try:
    ordexa.fit(doc.root, method="simplex")
    print("finished")
except ordexa.Interrupted as e:
    print(type(e).__name__, isinstance(e, ordexa.Error), isinstance(e, KeyboardInterrupt), str(e), doc.changed)
"""


class InterruptTest(TempDir):
    def test_ctrl_c_breaks_a_fit_off(self):
        child = subprocess.Popen([sys.executable, "-c", INTERRUPTED_FIT, os.path.join(self.tmp, "many.xps")],
                                 stdout=subprocess.PIPE, text=True, env=os.environ)
        self.assertEqual(child.stdout.readline().strip(), "ready")
        time.sleep(0.3)
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=120)
        self.assertEqual(out.strip(), "Interrupted True True Aborted by user False")


def printed_table(text):
    lines = text.splitlines()
    return lines[0].lstrip("#").split("\t"), [line.split("\t") for line in lines[1:]]


class FitScanTest(TempDir):
    def test_fit_scan_gives_the_clis_table_and_document(self):
        cases = [
            ("defaults", {}, []),
            ("one thread, quad, neighbour", {"threads": 1, "method": "quad", "start": "neighbour"},
             ["--threads", "1", "--method", "quad", "--start", "neighbour"]),
            ("a polar range", {"polar": (2, 4)}, ["--polar", "2", "4"]),
            ("an azimuth range, model file", {"azimuth": (10, 20), "model": fixture("fit", "doublet.fit")},
             ["--azimuth", "10", "20", "--model", fixture("fit", "doublet.fit")]),
        ]
        for name, options, cli_options in cases:
            with self.subTest(name):
                out = os.path.join(self.tmp, "cli.xpd")
                text = cli("fit-scan", MAP, "Au(111) map", *cli_options, "--out", out, check=False)
                columns, rows = printed_table(text)
                with ordexa.open(MAP) as doc, warnings.catch_warnings(record=True) as caught:
                    warnings.simplefilter("always")
                    table = ordexa.fit_scan(doc["Au(111) map"], **options)
                    saved = os.path.join(self.tmp, "module.xpd")
                    doc.save(saved)
                self.assertEqual(list(table.dtype.names), columns)
                self.assertEqual(len(table), len(rows))
                self.assertGreater(len(rows), 0)
                for row, printed in zip(table, rows):
                    self.assertEqual([general(v) for v in row], printed)
                self.assertTrue(filecmp.cmp(out, saved, shallow=False), name)
                failed = sum(1 for p in rows if "NAN" in p[3:])
                self.assertEqual(len(caught), 1 if failed else 0)

    def test_a_callback_that_answers_true_breaks_the_scan_fit_off(self):
        with ordexa.open(MAP) as doc:
            with self.assertRaises(ordexa.Error) as raised:
                ordexa.fit_scan(doc["Au(111) map"], progress=lambda done, total: True)
            self.assertEqual(str(raised.exception), "Aborted by user")
            self.assertFalse(doc.changed)

    def test_fit_scan_errors_carry_the_clis_message(self):
        cases = [
            ("no such region", {"region": 1}, ["--region", "1"]),
            ("unknown start", {"start": "middle"}, ["--start", "middle"]),
        ]
        for name, options, cli_options in cases:
            with self.subTest(name), ordexa.open(MAP) as doc:
                with self.assertRaises(ordexa.Error) as raised:
                    ordexa.fit_scan(doc["Au(111) map"], **options)
                self.assertEqual(one_line(str(raised.exception)), cli_error("fit-scan", MAP, "Au(111) map", *cli_options))
        with ordexa.open(C1S) as doc, self.assertRaises(ordexa.Error) as raised:
            ordexa.fit_scan(doc["C 1s"])
        self.assertEqual(str(raised.exception), cli_error("fit-scan", C1S, "C 1s"))


if __name__ == "__main__":
    unittest.main()
