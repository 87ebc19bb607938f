# Every fuzz target: one line each, read by the fuzzing build (CMakeLists.txt here) and by the ordinary
# test build's fuzz-regression test.
#   ordexa_fuzz_target(<target> "<reader>" [seed files or globs, relative to tests/])
# <reader> is a format's name in the format registry (formats/FormatTable.cpp) or an entry of
# FuzzEntries.cpp; every format the registry reads needs a target (test_fuzz_inputs checks it). Every target also starts from tests/fuzz/seeds/<target>/ and
# tests/fuzz/regressions/<target>/ when they exist: an input that once crashed a reader goes into the
# latter once the reader is fixed.
#
# target                 reader                seeds
ordexa_fuzz_target(open              "open"               fixtures/documents/* fixtures/regions/* fixtures/scans/* fixtures/formats/*/* fuzz/seeds/*/*)
ordexa_fuzz_target(experiment        "experiment"         fixtures/documents/*)
ordexa_fuzz_target(binary_experiment "binary experiment")
ordexa_fuzz_target(region            "region"             fixtures/regions/*)
ordexa_fuzz_target(scan              "scan"               fixtures/scans/*.xpd)
ordexa_fuzz_target(binary_scan       "binary scan")
ordexa_fuzz_target(edac              "EDAC"               fixtures/scans/*.pd)
ordexa_fuzz_target(binary_xps_set    "binary XPS set")
ordexa_fuzz_target(cluster           "cluster")
ordexa_fuzz_target(igor_text         "Igor text"          fuzz/seeds/image_igor_text/*)
ordexa_fuzz_target(table             "plain text"         fixtures/c1s-counts.csv fixtures/cross/* fixtures/no-numbers.txt fuzz/seeds/image_table/*)
ordexa_fuzz_target(wave_text         "wave text")
ordexa_fuzz_target(wave_table        "wave table"         fixtures/c1s-counts.csv fixtures/lm/*)
ordexa_fuzz_target(wave_igor_text    "wave Igor text")
ordexa_fuzz_target(image_table       "image table")
ordexa_fuzz_target(image_igor_text   "image Igor text")
ordexa_fuzz_target(image_igor_binary "image Igor binary"  fixtures/formats/ibw/*)
ordexa_fuzz_target(scan_fits         "scan fits")
ordexa_fuzz_target(fit_settings      "fit settings"       fixtures/fit/*)
ordexa_fuzz_target(custom_curves     "custom curves"      fixtures/custom-curves/*)
ordexa_fuzz_target(specs_xy          "SPECS XY"           fixtures/formats/specs-xy/*)
ordexa_fuzz_target(eclipse           "Eclipse"            fixtures/formats/eclipse/*)
ordexa_fuzz_target(spring8           "Spring8 text"       fixtures/formats/spring8/*)
ordexa_fuzz_target(omicron_dat       "Omicron DAT"        fixtures/formats/omicron/*)
ordexa_fuzz_target(spectra           "Spectra/DAT125"     fixtures/formats/spectra/*.dat)
ordexa_fuzz_target(spectra_lab_book  "Spectra lab book"   fixtures/formats/spectra/*.lbk)
ordexa_fuzz_target(spe               "SPE"                fixtures/formats/spe/*)
ordexa_fuzz_target(igor_binary_wave  "Igor binary wave"   fixtures/formats/ibw/*)
ordexa_fuzz_target(specs_xml         "SPECS XML"          fixtures/formats/specs-xml/*)
ordexa_fuzz_target(raw_xy            "raw XY"             fixtures/c1s-counts.csv fuzz/seeds/image_table/*)
ordexa_fuzz_target(are               "ARE import"         fixtures/formats/are/*)
ordexa_fuzz_target(are_open          "ARE"                fixtures/formats/are/*)
ordexa_fuzz_target(vg_settings       "VG settings"        fuzz/seeds/vg_settings/*)
ordexa_fuzz_target(nexus             "NeXus"              fixtures/formats/nexus/*.nxs fixtures/formats/nexus/*.h5)
