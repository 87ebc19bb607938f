"""A scan's point values and image through the module against `ordexa-cli scan --values` and
`image --values` on the same files."""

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


if __name__ == "__main__":
    unittest.main()
