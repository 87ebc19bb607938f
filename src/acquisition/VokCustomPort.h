#pragma once
// TVokCustomPort: one serial line that instruments speak a text protocol over. Query sends a
// command and cuts the reply out of what comes back (ReceiveBuffer.h). Two kinds: TVokCOM on a
// Linux serial device (VokCOM.h) and TVokComD2XX on an FTDI USB converter (VokComD2XX.h); CreatePort
// chooses by name.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "acquisition/ReceiveBuffer.h"

namespace ordexa {

enum class TParity { None, Odd, Even, Mark, Space };
enum class TDataBits { Five = 5, Six = 6, Seven = 7, Eight = 8 };
enum class TStopBits { One, OneAndHalf, Two };

class TVokCustomPort {
public:
    // Characters deleted from every reply (a single LF; CreatePort empties it).
    std::string ignoreInRespond = "\n";
    int defaultTimeoutFirst = 100; // ms, QueryBinary with a negative time-out
    int defaultTimeoutNext = 100;
    char ETXchar = '\x03';
    bool useETXchar = false;

    virtual ~TVokCustomPort() = default;
    TVokCustomPort(const TVokCustomPort&) = delete;
    TVokCustomPort& operator=(const TVokCustomPort&) = delete;

    // Writes the bytes unchanged; the caller supplies any line terminator.
    virtual void Send(std::string_view bytes) = 0;
    // One reply (lines or end-of-text framing), time-outs in ms.
    virtual std::string Receive(int timeoutFirst, int timeoutNext, int expectedLineCount);
    // Whatever has arrived, without waiting.
    std::string Received() { return Receive(0, 0, 0); }
    // Discards what is waiting, sends, and returns the reply without a trailing LF and CR (and
    // without the echoed command when `localEcho`).
    std::string Query(std::string_view command, int timeoutFirst, int timeoutNext, int expectedLineCount,
                      bool localEcho);
    // Sends and returns whatever comes back within the time-outs, unframed.
    std::string QueryBinary(std::string_view command, int timeoutFirst, int timeoutNext, bool localEcho);

    virtual void Setup(const std::string& port, int baudRate, TParity parity, TDataBits dataBits,
                       TStopBits stopBits) = 0;
    // Stores or loads the line settings under `section` ("ComPort" when empty) of a settings file.
    virtual void SaveSetup(const std::filesystem::path& iniFileName, const std::string& section) const;
    virtual void LoadSetup(const std::filesystem::path& iniFileName, const std::string& section);
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool isConnected() const = 0;

    const std::string& lastRec() const { return lastRec_; }

    // Every port of both kinds: the native ones first ("< COM ports not ready >" when they cannot be
    // listed), then the FTDI devices as description + " {" + serial + "}" ("< D2XX ports not
    // ready >"). Returns the number of entries.
    static int EnumeratePorts(std::vector<std::string>& ports);
    // A native port for "COM…", "/dev/…" or "tty…" names, an FTDI port for anything else;
    // ignoreInRespond is emptied.
    static std::unique_ptr<TVokCustomPort> CreatePort(const std::string& port);

protected:
    TVokCustomPort() = default;
    // Where the received bytes wait. The native port fills it from its receiver thread, the FTDI
    // port by polling the device.
    virtual IReceiveSource& source() = 0;
    // Called before QueryBinary sends (the FTDI port discards pending input there).
    virtual void beforeBinarySend() {}

    std::string lastRec_;
};

} // namespace ordexa
