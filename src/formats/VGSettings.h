#pragma once
// The settings of the VG 2-D detector import: what the dialog's fields hold, and their two files. A
// ".vg2d" file is saved and loaded by the user; "VG_2D_import.ini" in the configuration folder holds
// the defaults the dialog opens with. Both are sectioned key=value texts with the sections and keys
// below, every number in the program's general format.
#include <filesystem>
#include <string>

namespace ordexa {

class IniFile;

struct TVGSettings {
    // [VG 2D import]
    double treshold = 10; // Treshold: the intensity calibration's threshold, % of its maximum
    // [Region]
    std::string title = "Region"; // Title
    double fermiEdge = 0;         // FermiEdge: the photon energy of the binding-energy axis
    bool binding = false;         // Binding: the region in binding energy (only with a positive Fermi edge)
    double ekStart = 0;           // EkStart, EkStep: the energy axis of the detector columns
    double ekStep = 1;
    // [Axis Titles]
    std::string yChannelTitle = "Polar angle";        // YChannelTitle
    std::string scannedAxisTitle = "Azimuthal angle"; // ScannedAxisTitle
    // [YChannel]
    int yMin = 0;              // YMin: the detector row of the normal (or the minimum)
    int yMax = 0;              // YMax: the last detector row of the polar range
    double anglePerSlice = 1;  // AnglePerSlice: the angle per detector row
    int yReduction = 1;        // YReduction: rows combined into one polar slice
    bool yReductionSum = true; // YReductionSum: the rows are summed (else averaged)
    // [Scanned Axis]
    double scannedStart = 0; // ScannedStart, ScannedStep
    double scannedStep = 1;
    // [Intensity settings]
    bool applyIntensitySettings = false; // ApplyIntensitySettings: divide by the time per channel
    double dwellTime = 1;                // DwellTime [s]
    int sweeps = 1;                      // Sweeps
    double ePass = 10;                   // EPass [eV]
    double ePassCoeficient = 0.1;        // EPassCoeficient: the detector's width in pass energies

    // The region is in binding energy: asked for, and a Fermi edge to count from.
    bool bindingEnergy() const { return binding && fermiEdge > 0; }

    // Keys that are missing, or whose text is not a value of their kind, keep the value they have.
    void loadFrom(const IniFile& ini);
    void saveTo(IniFile& ini) const;
    // The files; EFileError when one cannot be read or written (a write leaves the old file whole).
    void loadFromFile(const std::filesystem::path& fileName);
    void saveToFile(const std::filesystem::path& fileName) const;

    // "VG_2D_import.ini" in the configuration folder.
    static std::filesystem::path defaultsFile();
    // The defaults of that file (the built-in ones where it gives none).
    static TVGSettings loadDefaults();
    void saveAsDefaults() const;
};

} // namespace ordexa
