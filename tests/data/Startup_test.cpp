/*
 * Checks two startup pieces. InstrumentSteps runs each registered create step in slot order and
 * each free step in that same slot order. A second start does not create an already started slot
 * again. Registering a slot again replaces its steps, and empty steps are skipped. finishAll keeps
 * freeing after one free step throws and then passes the error on. A create that throws stops
 * startAll and leaves only the earlier slots to free. The settings readers parse the startup
 * settings file: the manipulator's Type picks the manual axis or a serial link with its port and
 * baud rate.
 */
#include "data/Startup.h"

#include <gtest/gtest.h>

#include "SettingsScope.h"
#include "TestHelpers.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "support/Config.h"
#include "support/TextLines.h"

namespace ordexa {
namespace {

// Collects create and free calls as text, so a test can compare the whole sequence of calls in one
// check.
struct Recorder {
    std::vector<std::string> events;

    // Registered out of order on purpose: the slot decides the order, not the registration.
    void registerAll(InstrumentSteps& steps) {
        // Indexed by slot value: the expected lists rely on slot 0 being manipulator, 1
        // monochromator, 2 acqTimer and 3 analyzer.
        const char* names[] = {"manipulator", "monochromator", "acqTimer", "analyzer"};
        for (int slot : {3, 1, 0, 2}) {
            // Captured by value in both closures, so each closure keeps its own name after the
            // loop moves on.
            const std::string name = names[slot];
            steps.add(
                static_cast<InstrumentSlot>(slot), [this, name] { events.push_back("create " + name); },
                [this, name] { events.push_back("free " + name); });
        }
    }
};

TEST(InstrumentSteps, StartAndFinishRunInTheFixedOrder) {
    Recorder r;
    InstrumentSteps steps;
    r.registerAll(steps);
    steps.startAll();
    steps.startAll(); // started ones are not started twice
    steps.finishAll();
    const std::vector<std::string> expected{
        "create manipulator", "create monochromator", "create acqTimer", "create analyzer",
        "free manipulator",   "free monochromator",   "free acqTimer",   "free analyzer"};
    EXPECT_EQ(r.events, expected);
}

// Re-adding Monochromator replaces its steps with a free that throws, and AcqTimer gets empty
// steps, so acqTimer neither creates nor frees. finishAll still frees analyzer after the throw.
// The second call frees nothing, so the slot that threw also counts as finished.
TEST(InstrumentSteps, FinishFreesEveryStartedInstrumentEvenIfOneFails) {
    Recorder r;
    InstrumentSteps steps;
    r.registerAll(steps);
    steps.add(
        InstrumentSlot::Monochromator, [&r] { r.events.push_back("create monochromator"); },
        [] { throw std::runtime_error("cannot store the grating position"); });
    steps.add(InstrumentSlot::AcqTimer, {}, {}); // not wired in yet
    steps.startAll();
    EXPECT_THROW(steps.finishAll(), std::runtime_error);
    const std::vector<std::string> expected{"create manipulator", "create monochromator", "create analyzer",
                                            "free manipulator", "free analyzer"};
    EXPECT_EQ(r.events, expected);
    r.events.clear();
    steps.finishAll(); // nothing left to free
    EXPECT_TRUE(r.events.empty());
}

// The throwing create at slot 2 stops startAll before analyzer at slot 3, so finishAll frees only
// slots 0 and 1.
TEST(InstrumentSteps, AFailedStartLeavesOnlyTheEarlierOnesToFinish) {
    Recorder r;
    InstrumentSteps steps;
    r.registerAll(steps);
    steps.add(InstrumentSlot::AcqTimer, [] { throw std::runtime_error("no timer"); }, {});
    EXPECT_THROW(steps.startAll(), std::runtime_error);
    steps.finishAll();
    const std::vector<std::string> expected{"create manipulator", "create monochromator", "free manipulator",
                                            "free monochromator"};
    EXPECT_EQ(r.events, expected);
}

// A nullptr case writes a file with only an unrelated section, so Type is absent. Absent Type and
// msb in any case pick the manual axis. Empty, another name, or msb with a suffix pick the serial
// link with defaults COM1 and 57600.
TEST(StartupSettings, ManipulatorTypeMsbInAnyCaseSelectsTheManualAxisOne) {
    test::SettingsScope settings("startup");
    struct Case {
        const char* stored; // nullptr: key absent
        bool manualAxis;
    };
    for (const Case& c : {Case{nullptr, true}, Case{"Msb", true}, Case{"MSB", true}, Case{"msb", true},
                          Case{"", false}, Case{"Serial", false}, Case{"msb2", false}}) {
        // Lines end in CRLF, which the reader must accept.
        writeFileAtomic(settingsFile(), c.stored ? "[Manipulator]\r\nType=" + std::string(c.stored) + "\r\n"
                                                 : std::string("[Other]\r\n"));
        const ManipulatorSettings s = readManipulatorSettings();
        EXPECT_EQ(s.manualAxis, c.manualAxis) << (c.stored ? c.stored : "(absent)");
        if (!s.manualAxis) {
            EXPECT_EQ(s.comPort, "COM1");
            EXPECT_EQ(s.baudRate, 57600);
        }
        EXPECT_FALSE(s.simulation);
    }
    // Lower-case section and key names still match, and simulation=T reads as true.
    writeFileAtomic(settingsFile(),
                    "[manipulator]\r\ntype=x\r\ncom=/dev/ttyUSB0\r\ncombaud=9600\r\nsimulation=T\r\n");
    const ManipulatorSettings serial = readManipulatorSettings();
    EXPECT_FALSE(serial.manualAxis);
    EXPECT_EQ(serial.comPort, "/dev/ttyUSB0");
    EXPECT_EQ(serial.baudRate, 9600);
    EXPECT_TRUE(serial.simulation);

    // This file has no monochromator section, so these values are the reader's defaults.
    const MonochromatorSettings mono = readMonochromatorSettings();
    EXPECT_EQ(mono.host, "localhost");
    EXPECT_EQ(mono.port, 20005);
    EXPECT_EQ(mono.baudRate, 9600);
}

} // namespace
} // namespace ordexa
