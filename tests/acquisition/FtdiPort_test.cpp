/*
 * Checks the FTDI converter port against a fake D2XX backend that FtdiBackendScope installs for
 * the length of each test. The tests cover how a device name splits into description and serial,
 * how Connect picks a device and sets up the line, and how writes and reads report failures. They
 * also cover how enumeration orders its list and how CreatePort chooses a port kind from a name.
 * The fake records each call and counter per device, so the tests compare those records with what
 * the port did.
 */
#include "acquisition/VokComD2XX.h"
#include "acquisition/VokCOM.h"
#include "FakeFtdi.h"

#include <gtest/gtest.h>

namespace ordexa {
namespace {

using test::FtdiBackendScope;
using test::TFakeFtdiBackend;

// A serial is taken only from a brace pair that ends the trimmed name. Braces inside the name, as
// in "Dual RS232 {A}B", leave the whole name as the description and the serial empty, and "{X9}"
// alone gives an empty description.
TEST(FtdiPortTest, DeviceNamesSplitIntoDescriptionAndSerial) {
    struct Case {
        const char* name;
        const char* description;
        const char* serial;
    } cases[] = {
        {"FT232R USB UART {A12B3}", "FT232R USB UART", "A12B3"},
        {"  FT232R USB UART   {A12B3}  ", "FT232R USB UART", "A12B3"},
        {"FT232R USB UART", "FT232R USB UART", ""},
        {"Dual RS232 {A}B", "Dual RS232 {A}B", ""},
        {"{X9}", "", "X9"},
    };
    for (const auto& c : cases) {
        std::string description, serial;
        TVokComD2XX::splitDeviceName(c.name, description, serial);
        EXPECT_EQ(description, c.description) << c.name;
        EXPECT_EQ(serial, c.serial) << c.name;
    }
}

// Device 0 is found by serial "A12B3" although the description "Anything" matches nothing, and
// device 1 by its description "Other" with no braces at all.
TEST(FtdiPortTest, OpensBySerialOrDescriptionAndSetsTheLineInOrder) {
    TFakeFtdiBackend backend;
    backend.addDevice("FT232R USB UART", "A12B3");
    backend.addDevice("Other", "Z9");
    FtdiBackendScope scope(backend);

    TVokComD2XX bySerial;
    bySerial.Setup("Anything {A12B3}", 57600, TParity::Even, TDataBits::Seven, TStopBits::Two);
    bySerial.Connect();
    EXPECT_TRUE(bySerial.isConnected());
    // The fake logs each line setting in call order after opening, so this expectation fixes that
    // exact sequence, including the second baud call.
    EXPECT_EQ(backend.devices[0].calls,
              (std::vector<std::string>{"baud 57600", "8N1", "flow off", "baud 57600", "timeouts 1,1", "latency 1"}));

    TVokComD2XX byDescription;
    byDescription.Setup("Other", 9600, TParity::None, TDataBits::Eight, TStopBits::One);
    byDescription.Connect();
    EXPECT_EQ(backend.devices[1].opened, 1);

    TVokComD2XX missing;
    missing.Setup("FT232R USB UART {NOPE}", 9600, TParity::None, TDataBits::Eight, TStopBits::One);
    try {
        missing.Connect();
        FAIL();
    } catch (const EVokComD2XXException& e) {
        // The message joins the full name given to Setup with the text for the status, while
        // FTResult keeps the raw status.
        EXPECT_STREQ(e.what(), "Can't open FT232R USB UART {NOPE} - Device Not Found");
        EXPECT_EQ(e.FTResult, ftDeviceNotFound);
    }
    EXPECT_FALSE(missing.isConnected());

    // A failing line setting closes the device again and reports its status.
    backend.devices[1].baudStatus = ftInvalidParameter;
    TVokComD2XX badLine;
    badLine.Setup("Other", 9600, TParity::None, TDataBits::Eight, TStopBits::One);
    // byDescription still holds device 1 open, so its close count of 1 comes from the failed baud
    // setting of badLine.
    EXPECT_THROW(badLine.Connect(), EVokComD2XXException);
    EXPECT_EQ(backend.devices[1].closed, 1);
}

TEST(FtdiPortTest, EachPortQueriesItsOwnDevice) {
    TFakeFtdiBackend backend;
    backend.addDevice("A", "1");
    backend.addDevice("B", "2");
    backend.devices[0].respond = [](const std::string&) { return std::string("from A\r\n"); };
    backend.devices[1].respond = [](const std::string&) { return std::string("from B\r\n"); };
    FtdiBackendScope scope(backend);
    TVokComD2XX a, b;
    a.Setup("A {1}", 9600, TParity::None, TDataBits::Eight, TStopBits::One);
    b.Setup("B {2}", 9600, TParity::None, TDataBits::Eight, TStopBits::One);
    a.Connect();
    b.Connect();
    // B is queried before A, the reverse of the connection order; each reply comes back with its
    // trailing CR LF removed.
    EXPECT_EQ(b.Query("q\r", 200, 20, 1, false), "from B");
    EXPECT_EQ(a.Query("q\r", 200, 20, 1, false), "from A");
    EXPECT_EQ(backend.devices[0].written, "q\r");
    EXPECT_EQ(backend.devices[1].written, "q\r");
}

TEST(FtdiPortTest, WritesAreCompleteOrAnError) {
    TFakeFtdiBackend backend;
    backend.addDevice("A", "1");
    FtdiBackendScope scope(backend);
    TVokComD2XX port;
    port.Setup("A", 9600, TParity::None, TDataBits::Eight, TStopBits::One);
    port.Connect();

    backend.devices[0].acceptPerWrite = 3; // the remainder goes out in later writes
    // With three bytes accepted per write, the ten bytes go out as 3, 3, 3 and 1, and Send returns
    // only once all of them reached the device.
    port.Send("0123456789");
    EXPECT_EQ(backend.devices[0].written, "0123456789");

    backend.devices[0].acceptPerWrite = 0; // the device takes nothing: never reported as sent
    EXPECT_THROW(port.Send("x"), EVokComD2XXException);

    backend.devices[0].acceptPerWrite = 100;
    backend.devices[0].writeStatus = ftIoError;
    try {
        port.Send("y");
        FAIL();
    } catch (const EVokComD2XXException& e) {
        EXPECT_STREQ(e.what(), "Error writing A - General IO Error");
    }

    backend.devices[0].writeStatus = ftOk;
    backend.devices[0].readStatus = ftIoError;
    // A failed read inside Query raises the same exception type as a failed write.
    EXPECT_THROW(port.Query("z", 50, 10, 1, false), EVokComD2XXException);
}

TEST(FtdiPortTest, EnumerationListsNativePortsFirstThenConverters) {
    TFakeFtdiBackend backend;
    backend.addDevice("FT232R USB UART", "A12B3");
    FtdiBackendScope scope(backend);
    std::vector<std::string> ports;
    const int count = TVokCustomPort::EnumeratePorts(ports);
    ASSERT_EQ(count, static_cast<int>(ports.size()));
    ASSERT_GE(ports.size(), 1u);
    EXPECT_EQ(ports.back(), "FT232R USB UART {A12B3}");
    // Every entry before the converter is a /dev/ path or the placeholder for native ports that
    // could not be listed, so native ports always come first.
    for (std::size_t i = 0; i + 1 < ports.size(); ++i)
        EXPECT_TRUE(ports[i].rfind("/dev/", 0) == 0 || ports[i] == "< COM ports not ready >") << ports[i];

    // When the backend cannot list its devices, the converter entries give way to their own
    // placeholder at the end of the list.
    backend.listStatus = ftIoError;
    TVokCustomPort::EnumeratePorts(ports);
    EXPECT_EQ(ports.back(), "< D2XX ports not ready >");
}

TEST(FtdiPortTest, CreatePortChoosesTheKindByName) {
    // COM names in either case and tty names, with or without /dev/, all make a native port with
    // nothing to ignore in replies.
    for (const char* name : {"COM3", "com1", "/dev/ttyUSB0", "ttyS0"}) {
        auto port = TVokCustomPort::CreatePort(name);
        EXPECT_NE(dynamic_cast<TVokCOM*>(port.get()), nullptr) << name;
        EXPECT_EQ(port->ignoreInRespond, "") << name;
    }
    auto ftdi = TVokCustomPort::CreatePort("FT232R USB UART {A12B3}");
    EXPECT_NE(dynamic_cast<TVokComD2XX*>(ftdi.get()), nullptr);
}

} // namespace
} // namespace ordexa
