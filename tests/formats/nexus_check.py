#!/usr/bin/python3
# Reads a NeXus file with h5py, independently of the program that wrote it, and checks it against the
# NXmpes application definition: every field and attribute that the definition requires of the groups
# present is there, enumerated values are among those allowed. With ENTRY and WAVE it also checks that
# ENTRY's spectrum and energy axis equal the X<TAB>Y lines of WAVE bit for bit.
#
#   nexus_check.py FILE.nxs [ENTRY WAVE.txt]
# Prints one line per problem and exits 1 when there is any; prints "ok" otherwise.
import sys

import h5py
import numpy as np

problems = []


def problem(text):
    problems.append(text)


def text(value):
    if isinstance(value, bytes):
        return value.decode("utf-8")
    if isinstance(value, np.ndarray) and value.shape == ():
        return text(value[()])
    return str(value)


def nx_class(obj):
    return text(obj.attrs.get("NX_class", ""))


def groups_of(group, cls):
    return [group[k] for k in group if isinstance(group[k], h5py.Group) and nx_class(group[k]) == cls]


def need_field(group, name, allowed=None):
    if name not in group or not isinstance(group[name], h5py.Dataset):
        problem(f"{group.name}/{name}: required field missing")
        return None
    value = group[name][()]
    if allowed is not None and text(value) not in allowed:
        problem(f"{group.name}/{name}: {text(value)!r} is not one of {sorted(allowed)}")
    return value


def need_attr(obj, name, allowed=None):
    if name not in obj.attrs:
        problem(f"{obj.name}@{name}: required attribute missing")
        return None
    value = text(obj.attrs[name])
    if allowed is not None and value not in allowed:
        problem(f"{obj.name}@{name}: {value!r} is not one of {sorted(allowed)}")
    return value


def need_one(group, cls):
    found = groups_of(group, cls)
    if not found:
        problem(f"{group.name}: required {cls} group missing")
    return found


COLUMN_SCHEMES = {"angular dispersive", "spatial dispersive", "momentum dispersive", "non-dispersive",
                  "selective area", "deflector", "PEEM", "PEEM dark-field", "LEEM", "LEEM dark-field",
                  "LEED", "dispersive plane", "momentum microscope"}
DISPERSION_SCHEMES = {"tof", "hemispherical", "double hemispherical", "cylindrical mirror", "display mirror",
                      "retarding grid"}
ENERGY_TYPES = {"kinetic", "binding"}


def check_instrument(instrument):
    if "source_probe" in instrument:
        source = instrument["source_probe"]
        need_field(source, "type")
        need_field(source, "associated_beam")
    if "beam_probe" not in instrument:
        problem(f"{instrument.name}/beam_probe: required group missing")
    else:
        need_field(instrument["beam_probe"], "incident_energy")
    for analyzer in need_one(instrument, "NXelectronanalyzer"):
        for column in need_one(analyzer, "NXcollectioncolumn"):
            need_field(column, "scheme", COLUMN_SCHEMES)
        for dispersion in need_one(analyzer, "NXenergydispersion"):
            need_field(dispersion, "scheme", DISPERSION_SCHEMES)
        for detector in need_one(analyzer, "NXelectron_detector"):
            if "raw_data" in detector:
                raw = detector["raw_data"]
                need_attr(raw, "signal", {"raw"})
                need_field(raw, "raw")
                if "energy" in raw:
                    need_attr(raw["energy"], "type", ENERGY_TYPES)


def check_sample(sample):
    need_field(sample, "name")
    if "history" in sample:
        for name in sample["history"]:
            activity = sample["history"][name]
            if name.startswith("sample_preparation"):
                need_field(activity, "start_time")


def check_fit(fit):
    # NXfit as the fit group of the NXxps definition that extends NXmpes asks for it.
    need_field(fit, "label")
    if "data" not in fit:
        problem(f"{fit.name}/data: required group missing")
    else:
        need_field(fit["data"], "input_dependent")
        need_field(fit["data"], "input_independent")
    for cls in ("NXpeak", "NXfit_background"):
        for component in groups_of(fit, cls):
            if "data" in component:
                need_field(component["data"], "position")
                need_field(component["data"], "intensity")
            if "function" in component and "fit_parameters" not in component["function"]:
                problem(f"{component.name}/function/fit_parameters: missing")
    metrics = [k for k in fit if k.startswith("figure_of_merit")]
    if not metrics:
        problem(f"{fit.name}: no figure of merit")
    for m in metrics:
        need_attr(fit[m], "metric")


def check_data(data):
    need_attr(data, "signal", {"data"})
    need_field(data, "data")
    if "energy" in data:
        need_attr(data["energy"], "type", ENERGY_TYPES)


def check_entry(entry):
    definition = need_field(entry, "definition", {"NXmpes"})
    if definition is not None:
        need_attr(entry["definition"], "version")
    need_field(entry, "title")
    need_field(entry, "start_time")
    for instrument in need_one(entry, "NXinstrument"):
        check_instrument(instrument)
    for sample in need_one(entry, "NXsample"):
        check_sample(sample)
    for data in need_one(entry, "NXdata"):
        check_data(data)
    for fit in groups_of(entry, "NXfit"):
        check_fit(fit)


def check_wave(entry, wave_file):
    xs, ys = [], []
    with open(wave_file) as f:
        for line in f:
            if line.strip():
                x, y = line.split("\t")
                xs.append(float(x))
                ys.append(float(y))
    data = entry["data"]
    energy = data["energy"][()]
    counts = data["data"][()]
    if list(energy) != xs:
        problem(f"{entry.name}/data/energy differs from the wave's X")
    if list(counts) != ys:
        problem(f"{entry.name}/data/data differs from the wave's Y")


def main():
    with h5py.File(sys.argv[1], "r") as f:
        if text(f.attrs.get("NX_class", "")) != "NXroot":
            problem("/@NX_class: not NXroot")
        entries = groups_of(f, "NXentry")
        if not entries:
            problem("no NXentry")
        for entry in entries:
            check_entry(entry)
        if len(sys.argv) == 4:
            check_wave(f[sys.argv[2]], sys.argv[3])
    for p in problems:
        print(p)
    if not problems:
        print("ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
