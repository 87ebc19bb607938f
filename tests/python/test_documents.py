"""Documents, items and their arrays through the module, against ordexa-cli on the same files."""

import gc
import unittest

from ordexa_test import TempDir, cli, cli_error, fixture, one_line, tree_rows, ordexa

# Files of several kinds: an experiment with folders and nested items, a region file, scans, and the
# spectrum file of another program.
FILES = [
    ("documents", "nested.exp"),
    ("regions", "c1s.xps"),
    ("regions", "ag3d-fit.xps"),
    ("scans", "map-acq.xpd"),
    ("scans", "cis.xpd"),
    ("formats", "specs-xy", "two-groups.xy"),
]


def wave_columns(text):
    xs, ys = [], []
    for line in text.splitlines():
        x, y = line.split("\t")
        xs.append(float(x))
        ys.append(float(y))
    return xs, ys


class TreeTest(unittest.TestCase):
    def test_items_come_in_tree_order_with_the_clis_kinds_titles_and_paths(self):
        for parts in FILES:
            path = fixture(*parts)
            with self.subTest(file=parts[-1]), ordexa.open(path) as doc:
                rows = [(i.kind, i.title, i.path) for i in doc.items()]
                self.assertEqual(rows, tree_rows(path))
                self.assertEqual(doc.items()[0].path, doc.root.path)
                self.assertIsInstance(doc.root.document, ordexa.Document)

    def test_every_printed_path_leads_back_to_its_item(self):
        for parts in FILES:
            path = fixture(*parts)
            with self.subTest(file=parts[-1]), ordexa.open(path) as doc:
                for kind, title, item_path in tree_rows(path):
                    item = doc[item_path]
                    self.assertEqual((item.kind, item.title, item.path), (kind, title, item_path))
                    self.assertEqual(isinstance(item, ordexa.Region), kind == "XPSRegion")

    def test_paths_name_items_of_their_own_document_when_two_of_the_same_title_are_open(self):
        path = fixture("documents", "nested.exp")
        with ordexa.open(path) as first, ordexa.open(path) as second:
            for item_path in [row[2] for row in tree_rows(path)]:
                self.assertEqual(first[item_path].path, item_path)
                self.assertEqual(second[item_path].path, item_path)
                self.assertIs(second[item_path].document.closed, False)
            first.close()
            self.assertEqual(second.items()[-1].path, tree_rows(path)[-1][2])


class RegionArrayTest(unittest.TestCase):
    def test_x_and_y_hold_the_values_the_cli_prints(self):
        for parts in FILES:
            path = fixture(*parts)
            with ordexa.open(path) as doc:
                for item in doc.items():
                    if not isinstance(item, ordexa.Region) or len(item.x) == 0:
                        continue
                    with self.subTest(file=parts[-1], region=item.path):
                        xs, ys = wave_columns(cli("wave", path, item.path))
                        self.assertEqual(item.x.tolist(), xs)
                        self.assertEqual(item.y.tolist(), ys)
                        self.assertEqual(item.x.dtype.name, "float64")

    def test_arrays_view_the_regions_memory_read_only(self):
        with ordexa.open(fixture("regions", "c1s.xps")) as doc:
            region = doc.items()[0]
            first, second = region.y, region.y
            address = first.__array_interface__["data"][0]
            self.assertEqual(second.__array_interface__["data"][0], address)
            self.assertEqual(doc.items()[0].y.__array_interface__["data"][0], address)
            self.assertNotEqual(region.x.__array_interface__["data"][0], address)
            self.assertFalse(first.flags.writeable)
            self.assertFalse(first.flags.owndata)
            with self.assertRaises(ValueError):
                first[0] = 1.0
            with self.assertRaises(ValueError):
                first.flags.writeable = True

    def test_an_array_outlives_its_document_with_the_values_it_showed(self):
        doc = ordexa.open(fixture("regions", "c1s.xps"))
        y = doc.items()[0].y
        values = y.tolist()
        doc.close()
        gc.collect()
        # Memory the closed document freed would read as anything; the array keeps its own.
        scratch = [ordexa.open(fixture("regions", "c1s.xps")) for _ in range(3)]
        self.assertEqual(y.tolist(), values)
        for d in scratch:
            d.close()
        with self.assertRaises(ordexa.Error) as raised:
            doc.items()
        self.assertEqual(str(raised.exception), "The document is closed")

    def test_settings_are_the_keys_of_the_region_section(self):
        with ordexa.open(fixture("regions", "c1s.xps")) as doc:
            settings = doc.items()[0].settings
        with open(fixture("regions", "c1s.xps"), encoding="utf-8", newline="") as f:
            lines = f.read().split("\r\n")
        expected = {}
        for line in lines[1:lines.index("[Fit]")]:
            key, value = line.split("=", 1)
            expected[key] = value
        # The version key names the program that wrote the section: this one, not the file's writer.
        del expected["Ordexaversion"], settings["Ordexaversion"]
        self.assertEqual(settings, expected)
        self.assertEqual(list(settings)[:3], ["Title", "Notes", "timeStart"])


class ErrorTest(TempDir):
    def test_errors_carry_the_clis_message(self):
        c1s = fixture("regions", "c1s.xps")
        scan = fixture("scans", "map-acq.xpd")
        missing = self.tmp + "/missing.exp"
        scan_path = tree_rows(scan)[0][2]
        cases = [
            ("missing file", lambda: ordexa.open(missing), ("tree", missing)),
            ("bad item path", lambda: ordexa.open(c1s)["C 1s\\nothing"], ("wave", c1s, "C 1s\\nothing")),
            ("not a region", lambda: ordexa.fit(ordexa.open(scan)[scan_path]), ("wave", scan, scan_path)),
        ]
        for name, call, cli_args in cases:
            with self.subTest(name):
                with self.assertRaises(ordexa.Error) as raised:
                    call()
                self.assertEqual(one_line(str(raised.exception)), cli_error(*cli_args))

    def test_a_progress_callback_that_answers_true_stops_an_open(self):
        calls = []

        def stop(done, total):
            calls.append((done, total))
            return True

        with self.assertRaises(ordexa.Error) as raised:
            ordexa.open(fixture("documents", "nested.exp"), progress=stop)
        self.assertEqual(str(raised.exception), "Aborted by user")
        self.assertNotIsInstance(raised.exception, KeyboardInterrupt)
        self.assertEqual(len(calls), 1)
        self.assertEqual(calls[0][1], 100)

    def test_an_exception_in_the_callback_stops_the_call_and_comes_out(self):
        def fail(done, total):
            raise ZeroDivisionError("from the callback")

        with self.assertRaises(ZeroDivisionError):
            ordexa.open(fixture("documents", "nested.exp"), progress=fail)


if __name__ == "__main__":
    unittest.main()
