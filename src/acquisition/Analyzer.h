#pragma once
// The electron analyzer as the acquisition worker and the main window see it. Exactly one analyzer
// exists at a time (see analyzer() below): the simulator after start-up and after every disconnect,
// or a real device driver after Connect.
//
// Call order used by the program:
//   GUI thread:          open() ... close()            (never while an acquisition runs)
//   acquisition thread:  resumeStandBy(), then per region setExcitation(), setRegionParameters(),
//                        then per step setEnergy() + acquire(); standBy() at the end
//
// The drivers hold no locks: the GUI does not connect or disconnect while an acquisition runs.
// isOpened and isStandBy are atomics because the GUI polls them while the worker switches.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "data/RegionInstruments.h"
#include "support/Errors.h"

namespace ordexa {

class InstrumentSteps;

// Analyzer and analyzer-library failures. The message is the user-readable text.
class EAnalyzerException : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

// Detector-library (delay-line detector) failures.
class EDetectorException : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

// The class name of an exception as the instrument logs print it ("EAnalyzerException",
// "EDetectorException", ...).
std::string analyzerExceptionClassName(const std::exception& e);

// A device-specific parameter value.
using TAnalyzerValue = std::variant<std::monostate, long long, double, std::string>;

// What the region being measured tells the analyzer about its light: the photon energy (the
// monochromator's energy when the region uses it, else the region's EExcit) and the mesh current
// (0 when the region does not use the monochromator or none was measured). Only the simulator uses
// it; the worker sets it before each region and again whenever the monochromator moves.
struct TAnalyzerExcitation {
    double photonEnergy = 0;
    double meshCurrent = 0;
};

class TAnalyzer : public IRegionAnalyzer {
public:
    TAnalyzer() = default;
    TAnalyzer(const TAnalyzer&) = delete;
    TAnalyzer& operator=(const TAnalyzer&) = delete;
    // Stores channelCount (whatever its value, 0 included) as [Analyzer] LastChannelCount.
    ~TAnalyzer() override;

    // "TAnalSimulator", "TPhoibos": the driver's class name, for logs and the GUI.
    virtual std::string className() const = 0;

    // Connects and initialises the device and leaves it in stand-by.
    virtual void open() = 0;
    // Switches off and releases the device.
    virtual void close() = 0;
    // Puts the device into stand-by.
    virtual void standBy() = 0;
    // Switches the device on from stand-by.
    virtual void resumeStandBy() = 0;
    // Loads the parameters of one region; dwellMs in milliseconds. ekinEnd is not used by any driver.
    virtual void setRegionParameters(double ekinStart, double ekinEnd, double epass, double dwellMs,
                                     double udet, const std::string& mode) = 0;
    // The same without the energy range. The simulator does not provide it (throws EAnalyzerException).
    virtual void setRegionParameters(double epass, double dwellMs, double udet, const std::string& mode) = 0;
    // Device-specific parameters: no driver accepts any; both return 1 and leave the value unchanged.
    virtual int setParameter(int prmId, const TAnalyzerValue& prmValue);
    virtual int getParameter(int prmId, TAnalyzerValue& prmValue);
    // Sets / reads back the kinetic energy, eV.
    virtual void setEnergy(double ekin) = 0;
    virtual double getEnergy() = 0;
    // One exposure at the current settings. Both arrays are resized to channelCount: xdata gets the
    // kinetic energy each channel saw, ydata its counts. A failed exposure throws; it never returns
    // counts.
    virtual void acquire(std::vector<double>& xdata, std::vector<double>& ydata) = 0;

    // The lens-mode names the connected device listed; empty when it lists none.
    virtual std::vector<std::string> deviceLensModes() const { return {}; }

    // Light of the region being measured (see TAnalyzerExcitation).
    void setExcitation(const TAnalyzerExcitation& excitation) { excitation_ = excitation; }
    const TAnalyzerExcitation& excitation() const { return excitation_; }

    // channelCount when non-zero, else [Analyzer] LastChannelCount (default 9).
    int getChannelCount() const override;
    // chDelta[channel], 0 for a channel outside it.
    double channelDelta(int channel) const override;

    double WF = 0; // work function, eV; set by the worker from the region before each region
    std::atomic<bool> isOpened{false};
    std::atomic<bool> isStandBy{false};
    std::vector<double> chDelta; // energy offset of each channel as a fraction of the pass energy
    int channelCount = 0;        // 0 until known

protected:
    TAnalyzerExcitation excitation_;
};

// The default offset of channel i of n: evenly spread over -0.1 .. +0.1 of the pass energy; 0 for a
// single channel.
double defaultChannelDelta(int i, int n);
// chDelta for n channels from [Phoibos] Channel<n>Delta (n from 1) with defaultChannelDelta.
std::vector<double> configuredChannelDeltas(int n);

// Fills `names` with the lens-mode names for the region editor: the connected device's list when it
// has one, else [Phoibos] LensMode<k>Name for k < [Phoibos] LensModeCount (default 24).
void AnalyzerLensModeNames(std::vector<std::string>& names);

// The program's one analyzer; nullptr before start-up and after exit. Replace it only on the GUI
// thread while no acquisition runs.
TAnalyzer* analyzer();
// Frees the current analyzer (which stores its channel count) and installs `next`, also as the
// analyzer regions ask for their channel layout. nullptr removes it.
void setAnalyzer(std::unique_ptr<TAnalyzer> next);
// Registers the start-up step that installs a new simulator and the exit step that frees it.
void registerAnalyzerStartup(InstrumentSteps& steps);

} // namespace ordexa
