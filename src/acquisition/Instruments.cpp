/*
 * Owns the program's manipulator, monochromator, region-to-monochromator link and polar notifier,
 * which are created and destroyed by start-up and exit steps registered with InstrumentSteps. The
 * manipulator step builds the driver type the settings ask for and attaches the notifier when one
 * can be made. The monochromator step restores the last run's state and links the monochromator to
 * the regions; its exit step saves that state. followAnalyzer then sets both instruments'
 * simulation flags from the kind of analyzer connected.
 */
#include "acquisition/Instruments.h"

#include <memory>

#include "acquisition/MSBManipulator.h"
#include "acquisition/Monochromator.h"
#include "acquisition/PolarNotifier.h"
#include "support/AppFolders.h"
#include "support/Config.h"
#include "data/Startup.h"

namespace ordexa {

namespace {

std::unique_ptr<TManipulator> theManipulator;
std::unique_ptr<TMonochromator> theMonochromator;
std::unique_ptr<TRegionMonochromatorLink> theRegionLink;
std::unique_ptr<TPolarNotifier> theNotifier;

void startManipulator(bool withPolarNotifier) {
    const ManipulatorSettings settings = readManipulatorSettings();
    std::unique_ptr<TManipulator> created;
    // A manual axis gets a TMSBManipulator, which is given no port here. Otherwise a TManipulator
    // gets the configured port and baud rate.
    if (settings.manualAxis) {
        created = std::make_unique<TMSBManipulator>();
    } else {
        created = std::make_unique<TManipulator>();
        created->comport = settings.comPort;
        created->combaud = settings.baudRate;
    }
    created->simulation = settings.simulation;
    created->log.setFile(configFile("manipulator.log"));
    // Any previous notifier goes first. If creating the new one fails, none exists and the
    // manipulator is given null.
    theNotifier.reset();
    if (withPolarNotifier) {
        try {
            theNotifier = std::make_unique<TPolarNotifier>();
        } catch (const std::exception&) {
            // No runtime folder, or another window serves the socket: no outside program can
            // subscribe to this run; nothing else changes.
        }
    }
    created->setPolarNotifier(theNotifier.get());
    theManipulator = std::move(created);
}

void finishManipulator() {
    // The notifier is detached before either object is destroyed, so the manipulator never holds a
    // pointer to a freed notifier.
    if (theManipulator)
        theManipulator->setPolarNotifier(nullptr);
    theManipulator.reset();
    theNotifier.reset();
}

void startMonochromator() {
    const MonochromatorSettings settings = readMonochromatorSettings();
    auto created = std::make_unique<TMonochromator>();
    created->host = settings.host;
    created->port = settings.port;
    created->combaud = settings.baudRate;
    // Starts as real. followAnalyzer decides about simulation once the analyzer kind is known.
    created->simulation = false;
    // The values of the last run, so that a run that never reads them writes back no zeros.
    created->loadState();
    created->log.setFile(configFile("monochromator.log"));
    // The link refers to the monochromator object itself, which keeps its address when the pointer
    // is moved into theMonochromator.
    theRegionLink = std::make_unique<TRegionMonochromatorLink>(*created);
    theMonochromator = std::move(created);
    setRegionMonochromator(theRegionLink.get());
}

void finishMonochromator() {
    // The regions are unhooked and the link destroyed before the monochromator, because the link
    // refers to it.
    setRegionMonochromator(nullptr);
    theRegionLink.reset();
    if (!theMonochromator)
        return;
    // Moved out first, so monochromator() already returns null while the state is saved. The
    // object is destroyed when leaving goes out of scope.
    std::unique_ptr<TMonochromator> leaving = std::move(theMonochromator);
    leaving->saveState();
}

} // namespace

void registerInstrumentsStartup(InstrumentSteps& steps, bool withPolarNotifier) {
    steps.add(
        InstrumentSlot::Manipulator, [withPolarNotifier] { startManipulator(withPolarNotifier); }, finishManipulator);
    steps.add(InstrumentSlot::Monochromator, startMonochromator, finishMonochromator);
}

TManipulator* manipulator() {
    return theManipulator.get();
}

TMonochromator* monochromator() {
    return theMonochromator.get();
}

TPolarNotifier* polarNotifier() {
    return theNotifier.get();
}

void followAnalyzer(AnalyzerKind kind) {
    if (TManipulator* m = manipulator())
        m->simulation = kind == AnalyzerKind::Simulation;
    if (TMonochromator* mono = monochromator()) {
        bool simulate = false;
        // With no analyzer the monochromator is real. Otherwise [Monochromator] Simulation
        // decides, and its default is true only for the simulator.
        if (kind != AnalyzerKind::None)
            simulate = getDefault("Monochromator", "Simulation", kind == AnalyzerKind::Simulation);
        mono->setSimulation(simulate);
    }
}

} // namespace ordexa
