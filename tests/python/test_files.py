"""Saving, exporting and processing through the module against `ordexa-cli convert`, `export` and
`process` on the same files: the same bytes, the same notes, the same messages."""

import filecmp
import os
import unittest

from ordexa_test import TempDir, cli, cli_error, fixture, one_line, ordexa

DOCUMENTS = [
    ("documents", "nested.exp", ".exp"),
    ("regions", "c1s.xps", ".xps"),
    ("regions", "ag3d-fit.xps", ".xps"),
    ("scans", "map-acq.xpd", ".xpd"),
    ("scans", "cis.xpd", ".xpd"),
]


def same_bytes(a, b):
    return filecmp.cmp(a, b, shallow=False)


class SaveTest(TempDir):
    def test_saved_files_are_the_bytes_convert_writes(self):
        refused = 0
        for folder, name, extension in DOCUMENTS:
            path = fixture(folder, name)
            for form, cli_options in [("text", []), ("binary", ["--binary"])]:
                with self.subTest(file=name, form=form), ordexa.open(path) as doc:
                    stem = os.path.splitext(name)[0] + "-" + form
                    by_cli = os.path.join(self.tmp, "cli-" + stem + extension)
                    by_module = os.path.join(self.tmp, "module-" + stem + extension)
                    try:
                        cli("convert", path, by_cli, *cli_options)
                    except Exception as e:  # a binary form that would drop data
                        message = str(e)
                        self.assertTrue(message.startswith("Not written: "), message)
                        with self.assertRaises(ordexa.Error) as raised:
                            doc.save(by_module, form=form)
                        sentence = message[: message.index(" Add --lossy")]
                        self.assertEqual(one_line(str(raised.exception)),
                                         sentence + " Pass lossy=True to write the binary form anyway.")
                        self.assertFalse(os.path.exists(by_module))
                        cli("convert", path, by_cli, "--binary", "--lossy")
                        doc.save(by_module, form=form, lossy=True)
                        refused += 1
                    else:
                        doc.save(by_module, form=form)
                    self.assertTrue(same_bytes(by_cli, by_module))
        # The refusal above is only tested when a fixture holds what the binary form drops.
        self.assertGreater(refused, 0)

    def test_a_saved_document_is_no_longer_changed(self):
        with ordexa.open(fixture("regions", "c1s.xps")) as doc:
            doc.root.process("multiply", 2)
            self.assertTrue(doc.changed)
            doc.save(os.path.join(self.tmp, "saved.xps"))
            self.assertFalse(doc.changed)

    def test_save_errors_carry_the_clis_message(self):
        path = fixture("regions", "c1s.xps")
        with ordexa.open(path) as doc:
            target = os.path.join(self.tmp, "out.txt")
            with self.assertRaises(ordexa.Error) as raised:
                doc.save(target)
            self.assertEqual(one_line(str(raised.exception)), cli_error("convert", path, target))
            with self.assertRaises(ordexa.Error):
                doc.save(os.path.join(self.tmp, "out.xps"), form="zip")


class ExportTest(TempDir):
    def test_exports_write_the_files_export_writes(self):
        path = fixture("regions", "ag3d-fit.xps")
        cases = [("out.itx", None, []), ("out.dat", None, []), ("out.txt", "itx-pairs", ["--format", "itx-pairs"]),
                 ("out.txt", "dat4", ["--format", "dat4"])]
        for index, (name, form, cli_options) in enumerate(cases):
            with self.subTest(name=name, format=form), ordexa.open(path) as doc:
                cli_dir = os.path.join(self.tmp, "cli%d" % index)
                module_dir = os.path.join(self.tmp, "module%d" % index)
                os.makedirs(cli_dir)
                os.makedirs(module_dir)
                item_path = "Ag 3d"
                printed = cli("export", path, item_path, os.path.join(cli_dir, name), *cli_options).splitlines()
                written = ordexa.export(doc[item_path], os.path.join(module_dir, name), format=form or "")
                self.assertEqual([os.path.basename(p) for p in written], [os.path.basename(p) for p in printed])
                for a, b in zip(printed, written):
                    self.assertTrue(same_bytes(a, b), b)

    def test_export_errors_carry_the_clis_message(self):
        path = fixture("regions", "c1s.xps")
        target = os.path.join(self.tmp, "x.txt")
        with ordexa.open(path) as doc:
            for form, cli_options in [("", []), ("dat7", ["--format", "dat7"])]:
                with self.subTest(format=form), self.assertRaises(ordexa.Error) as raised:
                    ordexa.export(doc.root, target, format=form)
                self.assertEqual(one_line(str(raised.exception)),
                                 cli_error("export", path, "C 1s", target, *cli_options))


class ProcessTest(TempDir):
    OPERATIONS = [
        ("smooth", [1.5], ["1.5"]),
        ("multiply", [2.5], ["2.5"]),
        ("offset", [-10], ["-10"]),
        ("xshift", [0.25], ["0.25"]),
        ("equidistant", [0.3], ["0.3"]),
        ("equidistant", [0.3, 284.1], ["0.3", "284.1"]),
        ("correct-formula", [0.001, 2e-7], ["0.001", "2e-07"]),
        ("subtract-background", [], []),
    ]

    def test_operations_give_the_clis_notes_and_documents(self):
        path = fixture("regions", "ag3d-fit.xps")
        for op, values, texts in self.OPERATIONS:
            with self.subTest(op=op, values=values), ordexa.open(path) as doc:
                out = os.path.join(self.tmp, "cli.xps")
                note = cli("process", path, "Ag 3d", op, *texts, "--out", out).rstrip("\n")
                self.assertEqual(doc.root.process(op, *values), note)
                saved = os.path.join(self.tmp, "module.xps")
                doc.save(saved)
                self.assertTrue(same_bytes(out, saved))

    def test_an_array_taken_before_an_operation_keeps_its_values(self):
        with ordexa.open(fixture("regions", "c1s.xps")) as doc:
            region = doc.root
            y = region.y
            before = y.tolist()
            region.process("multiply", 2)
            self.assertEqual(y.tolist(), before)
            self.assertEqual(region.y.tolist(), [2 * v for v in before])
            doc.undo()
            self.assertEqual(region.y.tolist(), before)

    def test_process_errors_carry_the_clis_message(self):
        path = fixture("regions", "c1s.xps")
        cases = [("offset", ["abc"]), ("multiply", ["1/0"]), ("equidistant", [0]), ("offset", [])]
        for op, values in cases:
            with self.subTest(op=op, values=values), ordexa.open(path) as doc:
                with self.assertRaises(ordexa.Error) as raised:
                    doc.root.process(op, *values)
                message = cli_error("process", path, "C 1s", op, *[str(v) for v in values])
                # The usage that follows a call's own mistakes names each program's own call.
                self.assertEqual(one_line(str(raised.exception)).split("; usage:")[0], message.split("; usage:")[0])
                self.assertFalse(doc.changed)
        with ordexa.open(path) as doc, self.assertRaises(TypeError):
            doc.root.process("offset", [1])


if __name__ == "__main__":
    unittest.main()
