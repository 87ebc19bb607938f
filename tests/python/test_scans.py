"""A scan's point values and image through the module against `ordexa-cli scan --values` and
`image --values`, and the scan views' actions against `scan-setup` and `scan-process`, on the same
files."""

import filecmp
import os
import unittest

from ordexa_test import TempDir, cli, cli_error, fixture, general, one_line, ordexa

MAP = fixture("scans", "map-acq.xpd")
TIME_SEQ = fixture("scans", "time-seq.xpd")


class ValuesTest(unittest.TestCase):
    def test_values_are_the_ones_scan_values_prints(self):
        cases = [
            (MAP, {}, []),
            (MAP, {"expr": "P*100 + A"}, ["--expr", "P*100 + A"]),
            (TIME_SEQ, {"region": 1, "expr": "A*1000"}, ["--region", "1", "--expr", "A*1000"]),
        ]
        for path, options, cli_options in cases:
            with self.subTest(file=os.path.basename(path), **options), ordexa.open(path) as doc:
                printed = [line.split("\t") for line in cli("scan", path, "", "--values", *cli_options).splitlines()]
                values = doc.root.values(**options)
                self.assertEqual(values.dtype.names, ("polar", "azimuth", "value"))
                self.assertEqual([[general(v) for v in row] for row in values], printed)
                self.assertGreater(len(printed), 0)

    def test_value_errors_carry_the_clis_message(self):
        for options, cli_options in [({"region": 3}, ["--region", "3"]), ({"expr": "("}, ["--expr", "("])]:
            with self.subTest(**options), ordexa.open(MAP) as doc:
                with self.assertRaises(ordexa.Error) as raised:
                    doc.root.values(**options)
                self.assertEqual(one_line(str(raised.exception)), cli_error("scan", MAP, "", "--values", *cli_options))


class ImageTest(TempDir):
    def test_images_are_the_ones_image_values_writes(self):
        cases = [({}, []), ({"projection": 2, "size": (41, 21)}, ["--projection", "2", "--size", "41", "21"])]
        for options, cli_options in cases:
            with self.subTest(**options), ordexa.open(MAP) as doc:
                values_file = os.path.join(self.tmp, "values.txt")
                head = dict(line.split("\t", 1) for line in
                            cli("image", MAP, "[Au(111) map]", *cli_options, "--values", values_file).splitlines())
                with open(values_file, newline="") as f:
                    printed = [line.split("\t") for line in f.read().splitlines()]
                image = doc.root.image(**options)
                self.assertEqual(image.values.dtype.name, "float32")
                self.assertEqual([[general(float(v), 9) for v in row] for row in image.values], printed)
                self.assertEqual(head["projection"], "%d\t%s" % (image.projection, image.caption))
                self.assertEqual(head["size"], "%d\t%d" % (image.values.shape[1], image.values.shape[0]))
                self.assertEqual(head["values"], general(image.lowest) + "\t" + general(image.highest))
                self.assertEqual(head["x"], "\t".join([image.x_caption, general(image.x_start), general(image.x_step)]))
                self.assertEqual(head["y"], "\t".join([image.y_caption, general(image.y_start), general(image.y_step)]))

    def test_image_errors_carry_the_clis_message(self):
        cases = [({"projection": 7}, ["--projection", "7"]), ({"size": (0, 5)}, ["--size", "0", "5"]),
                 ({"region": 3}, ["--region", "3"])]
        for options, cli_options in cases:
            with self.subTest(**options), ordexa.open(MAP) as doc:
                with self.assertRaises(ordexa.Error) as raised:
                    doc.root.image(**options)
                self.assertEqual(one_line(str(raised.exception)), cli_error("image", MAP, "[Au(111) map]", *cli_options))

    def test_a_callback_that_answers_true_breaks_the_image_off(self):
        with ordexa.open(MAP) as doc, self.assertRaises(ordexa.Error) as raised:
            doc.root.image(size=(400, 400), progress=lambda done, total: True)
        self.assertEqual(str(raised.exception), "Aborted by user")



class ScanEditsTest(TempDir):
    def saved(self, doc, name):
        path = os.path.join(self.tmp, name)
        doc.save(path)
        return path

    def test_the_set_up_actions_save_the_bytes_scan_setup_saves(self):
        out = os.path.join(self.tmp, "cli.xpd")
        steps = cli("scan-setup", MAP, "", "--clear", "--set", "polEnd=6", "--set", "prm1=31", "--polar-title",
                    "Theta", "--azimuth-title", "Phi", "--accept", "--out", out).splitlines()
        self.assertEqual(len(steps), 5)
        with ordexa.open(MAP) as doc:
            before = self.saved(doc, "before.xpd")
            scan = doc.root
            scan.clear()
            self.assertTrue(scan.set_setup(polEnd=6, prm1=31))
            self.assertTrue(scan.set_axis_title("polar", "Theta"))
            self.assertTrue(scan.set_axis_title("azimuth", "Phi"))
            self.assertFalse(scan.set_axis_title("azimuth", "Phi"))
            scan.accept()
            self.assertTrue(doc.changed)
            self.assertTrue(filecmp.cmp(out, self.saved(doc, "module.xpd"), shallow=False))
            # One step each.
            for _ in steps:
                doc.undo()
            self.assertTrue(filecmp.cmp(before, self.saved(doc, "undone.xpd"), shallow=False))

    def test_operations_save_the_bytes_scan_process_saves(self):
        cases = [
            (("smooth", 0.5), {}, ["smooth", "0.5"]),
            (("set-range", 88.6, 89.8), {"point": (1, 2)}, ["set-range", "88.6", "89.8", "--point", "1", "2"]),
            (("offset-to-zero",), {}, ["offset-to-zero"]),
            (("reinterpolate",), {"region": 0}, ["reinterpolate", "--region", "0"]),
        ]
        for args, options, cli_args in cases:
            with self.subTest(args[0]), ordexa.open(MAP) as doc:
                out = os.path.join(self.tmp, "cli.xpd")
                step, changed = cli("scan-process", MAP, "", *cli_args, "--out", out).strip().split("\t")
                before = self.saved(doc, "before.xpd")
                self.assertEqual("%d spectra" % doc.root.process(*args, **options), changed)
                self.assertTrue(filecmp.cmp(out, self.saved(doc, "module.xpd"), shallow=False))
                doc.undo()
                self.assertTrue(filecmp.cmp(before, self.saved(doc, "undone.xpd"), shallow=False))

    def test_refusals_carry_the_clis_message_and_change_nothing(self):
        cases = [
            ("a key that is no set-up key", lambda s: (s.clear(), s.set_setup(Title="Other")),
             ["scan-setup", MAP, "", "--clear", "--set", "Title=Other"]),
            ("an accepted set-up", lambda s: s.set_setup(polEnd=8), ["scan-setup", MAP, "", "--set", "polEnd=8"]),
            ("not a number", lambda s: s.process("smooth", "wide"), ["scan-process", MAP, "", "smooth", "wide"]),
            ("no such region", lambda s: s.process("smooth", 0.5, region=3),
             ["scan-process", MAP, "", "smooth", "0.5", "--region", "3"]),
            ("no such point", lambda s: s.process("offset-point", 5, point=(7, 0)),
             ["scan-process", MAP, "", "offset-point", "5", "--point", "7", "0"]),
            ("not a whole number", lambda s: s.process("correct-from", 1.5, 2),
             ["scan-process", MAP, "", "correct-from", "1.5", "2"]),
        ]
        for name, action, cli_args in cases:
            with self.subTest(name), ordexa.open(MAP) as doc:
                with self.assertRaises(ordexa.Error) as raised:
                    action(doc.root)
                self.assertEqual(one_line(str(raised.exception)), cli_error(*cli_args))
        with ordexa.open(MAP) as doc:
            before = self.saved(doc, "before.xpd")
            with self.assertRaises(ordexa.Error) as raised:
                doc.root.set_axis_title("energy", "E")
            self.assertEqual(str(raised.exception), 'axis takes "polar" or "azimuth", not "energy"')
            with self.assertRaises(ordexa.Error):
                doc.root.process("sharpen")
            self.assertFalse(doc.changed)
            self.assertTrue(filecmp.cmp(before, self.saved(doc, "after.xpd"), shallow=False))

    def test_a_callback_that_answers_true_breaks_an_operation_off(self):
        with ordexa.open(MAP) as doc:
            with self.assertRaises(ordexa.Error) as raised:
                doc.root.process("smooth", 0.5, progress=lambda done, total: True)
            self.assertEqual(str(raised.exception), "Aborted by user")
            self.assertFalse(doc.changed)

if __name__ == "__main__":
    unittest.main()
