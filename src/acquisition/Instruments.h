#pragma once
// The manipulator and the monochromator that live for the whole run, created at start-up from the
// configuration and freed at exit (each writing back what it keeps), and the polar-angle
// notification service. Use them on any thread between dataInit and dataFinalize.
namespace ordexa {

class InstrumentSteps;
class TManipulator;
class TMonochromator;
class TPolarNotifier;

// Registers the start and finish steps of the manipulator and the monochromator. The window's run
// also offers the polar-angle notification (`withPolarNotifier`); a batch run must not take its
// socket from a window that is open.
void registerInstrumentsStartup(InstrumentSteps& steps, bool withPolarNotifier);

// The instruments; null outside dataInit .. dataFinalize.
TManipulator* manipulator();
TMonochromator* monochromator();
// Null when its socket could not be set up (the program runs without it).
TPolarNotifier* polarNotifier();

// Follows the analyzer connection: the simulated analyzer simulates the manipulator and, as
// [Monochromator] Simulation says (default true), the monochromator; the real analyzer drives the
// manipulator and the monochromator as [Monochromator] Simulation says (default false); without
// an analyzer neither simulates.
enum class AnalyzerKind { None, Simulation, Real };
void followAnalyzer(AnalyzerKind kind);

} // namespace ordexa
