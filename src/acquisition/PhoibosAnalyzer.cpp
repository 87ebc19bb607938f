/*
 * Drives an electron analyzer through a vendor library that is loaded from a shared object and
 * bound by name, plus an optional delay-line detector reader. open runs openSteps, which lists the
 * analyzers and detectors and picks the configured or first ones. It then initialises the library,
 * records lens modes, voltages and, for a multichannel detector, the data channels, reads the
 * channel energy offsets and ends in standby. Before measuring, resumeStandBy switches the devices
 * on and setRegionParameters sets the lens mode and voltages. setEnergy then moves the kinetic
 * energy, and acquire turns one exposure into x and y arrays. Every step is appended to a text
 * log, and failures raise exceptions that carry the library's text for the failing code.
 */
#include "acquisition/PhoibosAnalyzer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

#include "support/AppFolders.h"
#include "support/Config.h"
#include "support/Encoding.h"
#include "support/NumberText.h"
#include "support/TextLines.h"
#include "support/TextUtils.h"

namespace ordexa {

namespace {

using vendor::LStrHandleRec;
using vendor::TLongWord2DArrHandleRec;
using vendor::TLongWordArrHandleRec;

// A library that never stops answering "next" must not hang the connection.
constexpr std::int32_t maxListed = 4096;
// A detector with more channels than this is a wrong answer, not a detector.
constexpr std::int64_t maxChannelCount = 1 << 16;
// Limits how far a vendor error string is read, so an unterminated string cannot run on.
constexpr std::size_t maxErrorTextLength = 1024;
// The total number of tries for a multichannel exposure in acquire.
constexpr int exposureAttempts = 5;

// The string record with its own buffer. The record is reset before every call, and the answer is
// read from our buffer, never past its end, whether or not the library terminated it.
class NameBuffer {
public:
    // The buffer is zero-filled and its capacity is fixed for its lifetime.
    explicit NameBuffer(std::uint32_t capacity) : buffer_(capacity, '\0') {}
    LStrHandleRec** record() {
        // One NameBuffer is reused across each listing loop. Re-zeroing stops a short name from
        // keeping the tail of a longer one, so "Det" after "Analyzer" reads as "Det", not
        // "Detlyzer".
        std::fill(buffer_.begin(), buffer_.end(), '\0');
        // The record points at the buffer and gives its size twice. The library receives the
        // address of pointer_, a member, so it stays valid after record() returns.
        record_ = {static_cast<std::uint32_t>(buffer_.size()), static_cast<std::uint32_t>(buffer_.size()), 0,
                   buffer_.data()};
        pointer_ = &record_;
        return &pointer_;
    }
    // The raw bytes the library wrote, up to the first zero or the capacity.
    std::string bytes() const {
        // strnlen stops at the buffer's end when no terminating zero was written.
        return std::string(buffer_.data(), ::strnlen(buffer_.data(), buffer_.size()));
    }

private:
    std::vector<char> buffer_;
    LStrHandleRec record_{};
    LStrHandleRec* pointer_ = nullptr;
};

// Vendor text is ANSI (Windows-1252).
std::string fromVendor(std::string_view bytes) {
    return windows1252ToUtf8(bytes);
}

std::string toVendor(std::string_view text) {
    return utf8ToWindows1252(text);
}

// Produces uppercase hex digits without a prefix: 255 gives "FF". 16 bytes hold the at most 8
// digits of a 32-bit value.
std::string hexUpper(std::uint32_t value) {
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, value, 16).ptr;
    std::string out(text, end);
    for (char& c : out)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Prints the four numbers as "(a..b) x (c..d)", so {0,0,0,100} gives "(0..0) x (0..100)".
std::string roiText(const std::uint32_t* roi) {
    return "(" + formatInt(roi[0]) + ".." + formatInt(roi[1]) + ") x (" + formatInt(roi[2]) + ".." +
           formatInt(roi[3]) + ")";
}

void appendLine(const std::filesystem::path& file, std::string_view line) {
    // Opens in append binary mode and writes the CRLF line end itself.
    std::FILE* f = std::fopen(file.c_str(), "ab");
    if (!f)
        return; // the log is a diagnostic: a log that cannot be written must not stop the device
    std::fwrite(line.data(), 1, line.size(), f);
    std::fwrite("\r\n", 1, 2, f);
    std::fclose(f);
}

std::string defaultCalibrationFile() {
    // When SPECS is unset, the path starts at "/SpecsLab2".
    const char* specs = std::getenv("SPECS");
    return std::string(specs ? specs : "") + "/SpecsLab2/database/datasetCalib1d/phoibos150-DLD1D.calib1d";
}

} // namespace

std::filesystem::path defaultPhoibosLibraryPath() {
    // The library file name comes from [Phoibos] AnalyzerLibrary, default "SL2_AD.so", and
    // vendorLibraryPath resolves it.
    return vendorLibraryPath(getDefault("Phoibos", "AnalyzerLibrary", "SL2_AD.so"));
}

std::vector<double> readCalibrationColumn(const std::filesystem::path& file) {
    StringList lines;
    try {
        lines = readTextFileLines(file);
    } catch (const EOrdexaError&) {
        // An unreadable file gives an empty column, which loadCalibration_DLD1D treats as no
        // calibration.
        return {};
    }
    std::vector<double> column;
    for (const std::string& line : lines) {
        std::string_view text(line);
        // A '#' starts a comment that runs to the end of the line.
        if (const auto hash = text.find('#'); hash != std::string_view::npos)
            text = text.substr(0, hash);
        std::size_t pos = 0;
        double first = 0, second = 0;
        // Rows are read as far as they are numbers; a row with one number has no second column.
        if (!tryParseDoubleToken(text, pos, first))
            continue;
        if (tryParseDoubleToken(text, pos, second))
            column.push_back(second);
    }
    return column;
}

std::filesystem::path phoibosLogFile() {
    return configFile("phoibos.log");
}

TPhoibos::TPhoibos() : TPhoibos(defaultPhoibosLibraryPath()) {}

TPhoibos::TPhoibos(const std::filesystem::path& library) {
    // The library is loaded first, so a missing library raises before the log is touched. The
    // previous log is removed on every construction, and a failed removal is ignored.
    loadDLLs(library);
    logfile = phoibosLogFile();
    std::error_code ec;
    std::filesystem::remove(logfile, ec);
}

TPhoibos::~TPhoibos() {
    dld.reset();
}

void TPhoibos::loadDLLs(const std::filesystem::path& library) {
    // Every name is bound with EAnalyzerException as the error type for a name the library lacks.
    loadVendorLibrary<EAnalyzerException>(library_, library);
    auto resolve = [this](auto& entry, const char* name) {
        bindVendorFunction<EAnalyzerException>(library_, entry, name);
    };
    resolve(EC_NONE, "EC_NONE");
    resolve(EC_TO_TEXT, "EC_TO_TEXT");
    resolve(EC_ERROR, "EC_ERROR");
    resolve(EC_PARAMETER, "EC_PARAMETER");
    resolve(EC_SYNC, "EC_SYNC");
    resolve(VoltageName_Ekin, "VoltageName_Ekin");
    resolve(VoltageName_Epass, "VoltageName_Epass");
    resolve(VoltageName_Edet, "VoltageName_Edet");
    resolve(VoltageName_Econv, "VoltageName_Econv");
    resolve(VoltageName_Escn, "VoltageName_Escn");
    resolve(Phoibos_ListDevices, "Phoibos_ListDevices");
    resolve(Phoibos_Initialize, "Phoibos_Initialize");
    resolve(Phoibos_Shutdown, "Phoibos_Shutdown");
    resolve(Phoibos_Terminate, "Phoibos_Terminate");
    resolve(Phoibos_SetDeviceState, "Phoibos_SetDeviceState");
    resolve(Phoibos_GetDeviceState, "Phoibos_GetDeviceState");
    resolve(Phoibos_SetLocked, "Phoibos_SetLocked");
    resolve(Phoibos_GetLocked, "Phoibos_GetLocked");
    resolve(Phoibos_GetDeviceMode, "Phoibos_GetDeviceMode");
    resolve(Phoibos_ListDeviceModes, "Phoibos_ListDeviceModes");
    resolve(Phoibos_SetDeviceMode, "Phoibos_SetDeviceMode");
    resolve(Phoibos_ListVoltages, "Phoibos_ListVoltages");
    resolve(Phoibos_GetVoltagesRange, "Phoibos_GetVoltagesRange");
    resolve(Phoibos_GetVoltage, "Phoibos_GetVoltage");
    resolve(Phoibos_SetVoltage, "Phoibos_SetVoltage");
    resolve(Phoibos_ListDataChannels, "Phoibos_ListDataChannels");
    resolve(Phoibos_GetChannelMaxROI, "Phoibos_GetChannelMaxROI");
    resolve(Phoibos_GetChannelROI, "Phoibos_GetChannelROI");
    resolve(Phoibos_SetChannelROI, "Phoibos_SetChannelROI");
    resolve(Phoibos_AquireAndGetData, "Phoibos_AquireAndGetData");
}

void TPhoibos::log(std::string_view line) const {
    appendLine(logfile, line);
}

std::string TPhoibos::codeText(std::int32_t code) const {
    // A null text gives an empty string, and a text without a terminating zero is cut at
    // maxErrorTextLength bytes.
    const char* text = EC_TO_TEXT(code);
    if (!text)
        return {};
    return fromVendor(std::string_view(text, ::strnlen(text, maxErrorTextLength)));
}

void TPhoibos::fail(std::string_view text, std::int32_t code) const {
    // The message is the caller's text followed by the library's text for the code.
    EAnalyzerException error(std::string(text) + codeText(code));
    // open() logs its own failures, once, with everything else it does.
    if (!opening_)
        log("EXCEPTION EAnalyzerException: " + error.message());
    throw error;
}

TDldChannels& TPhoibos::dldChecked() const {
    // Every use of the delay-line reader goes through this check, so it raises EDetectorException
    // rather than dereferencing an empty pointer.
    if (!dld)
        throw EDetectorException("The delay-line detector is not connected.");
    return *dld;
}

void TPhoibos::open() {
    // opening_ keeps fail from logging during open. open logs the failure once, with the
    // exception's class name, and rethrows. The flag is cleared on both paths.
    opening_ = true;
    try {
        openSteps();
    } catch (const std::exception& e) {
        opening_ = false;
        log("EXCEPTION " + analyzerExceptionClassName(e) + ": " + e.what());
        throw;
    }
    opening_ = false;
}

void TPhoibos::openSteps() {
    // One 60-byte buffer serves every listing, so longer names are cut at 60 bytes.
    NameBuffer name(60);
    log("PHOIBOS CONNECTING");

    // Devices of one kind, listed until the library says there are no more.
    auto listDevices = [&](std::int32_t kind, std::vector<std::string>& list, std::string_view label,
                           std::string_view none) {
        // Kind 0 lists analyzers and kind 1 lists detectors. A nonzero code ends the list and is a
        // failure only at index 0. Empty names are skipped but still use up an index. The last
        // code is returned for a later failure message.
        list.clear();
        std::int32_t code = 0;
        for (std::int32_t i = 0; i < maxListed; ++i) {
            code = Phoibos_ListDevices(kind, i, name.record());
            if (code != 0) {
                if (i == 0)
                    fail(none, code);
                break;
            }
            const std::string device = fromVendor(name.bytes());
            if (!device.empty()) {
                list.push_back(device);
                log(std::string(label) + " #" + formatInt(i) + ": " + device);
            }
        }
        return code;
    };
    const std::int32_t analyzerCode = listDevices(0, analList, "Analyzer", "No analyzer device found.\r\n");
    const std::int32_t detectorCode = listDevices(1, detList, "Detector", "No detector device found.\r\n");

    // A configured name is used as given and is not looked up in the list.
    std::string analyzerName = getDefault("Analyzer", "Analyzer", "");
    if (analyzerName.empty()) {
        // Only unnamed devices listed: there is nothing to open.
        if (analList.empty())
            fail("No analyzer device found.\r\n", analyzerCode);
        analyzerName = analList.front();
    }
    std::string detectorName = getDefault("Analyzer", "Detector", "");
    if (detectorName.empty()) {
        if (detList.empty())
            fail("No detector device found.\r\n", detectorCode);
        detectorName = detList.front();
    }

    // The channel count and reader are reset so a second open starts from nothing.
    channelCount = 0;
    dld.reset();
    // Only the name "DLSEGDetector", in any case, uses the separate delay-line reader. Any other
    // detector name goes to the library as a multichannel detector.
    if (sameTextAscii(detectorName, "DLSEGDetector")) {
        detector = TDetectorID::det_DLD1D;
        auto reader = std::make_unique<TDldChannels>(defaultDldLibraryPath());
        log("Opening DLSEGDetector via " + reader->dllFileName().filename().string());
        const std::int32_t count = reader->channelCount();
        // A count outside 1 to 65536 raises, and the local reader is discarded with the exception.
        if (count <= 0 || count > maxChannelCount)
            throw EDetectorException("The delay-line detector reports " + formatInt(count) + " channels.");
        channelCount = count;
        dld = std::move(reader);
        log("Opened");
        log("Detector channel count = " + formatInt(channelCount));
    } else {
        detector = TDetectorID::det_MCD;
    }

    log("Opening " + analyzerName +
        (detector == TDetectorID::det_MCD ? " + " + detectorName : std::string()));
    const std::string analyzerBytes = toVendor(analyzerName);
    const std::string detectorBytes = toVendor(detectorName);
    // The detector name is passed only for a multichannel detector. The delay-line detector gets a
    // null name.
    check(Phoibos_Initialize(&handle, analyzerBytes.c_str(),
                             detector == TDetectorID::det_MCD ? detectorBytes.c_str() : nullptr),
          "Initialization failed.\r\n");
    log("Opened\r\n");

    modeList.clear();
    std::int32_t code = 0;
    // The first nonzero code ends the list. Each non-empty mode is stored in [Phoibos] as
    // LensMode<k>Name with its listed index k.
    for (std::int32_t k = 0; k < maxListed; ++k) {
        std::uint32_t id = 0;
        code = Phoibos_ListDeviceModes(handle, 0, k, &id, name.record());
        if (code != 0)
            break;
        const std::string mode = fromVendor(name.bytes());
        if (mode.empty())
            continue;
        modeList.push_back({mode, id});
        setDefault("Phoibos", "LensMode" + formatInt(k) + "Name", mode);
        log("LensMode #" + formatInt(k) + " (0x" + hexUpper(id) + "): " + mode);
    }
    if (modeList.empty())
        fail("No device modes found.\r\n", code);
    setDefault("Phoibos", "LensModeCount", static_cast<int>(modeList.size()));
    // The first listed mode is made the current one.
    check(Phoibos_SetDeviceMode(handle, 0, modeList.front().id), "SetDeviceMode failed.\r\n");

    voltageList.clear();
    // A failure at index 0 is fatal. The range query's result is not checked, so its bounds are
    // logged as returned, or as 0..0 when left untouched. The raw vendor bytes, not the converted
    // text, are passed back to the library.
    for (std::int32_t l = 0; l < maxListed; ++l) {
        code = Phoibos_ListVoltages(handle, l, name.record());
        if (code != 0) {
            if (l == 0)
                fail("No voltages found.\r\n", code);
            break;
        }
        const std::string bytes = name.bytes();
        const std::string voltage = fromVendor(bytes);
        voltageList.push_back(voltage);
        double lower = 0, upper = 0;
        Phoibos_GetVoltagesRange(handle, bytes.c_str(), &lower, &upper);
        log("Voltage #" + formatInt(l) + ": " + voltage + " (" + formatGeneral(lower) + ".." +
            formatGeneral(upper) + ")");
    }

    if (detector == TDetectorID::det_MCD) {
        chanList.clear();
        std::uint32_t dims[2]{};
        TLongWordArrHandleRec dimRecord{};
        TLongWordArrHandleRec* dimPointer = &dimRecord;
        std::uint32_t roi[4]{};
        TLongWord2DArrHandleRec roiRecord{};
        TLongWord2DArrHandleRec* roiPointer = &roiRecord;
        // Rebuilds the ROI record before each call so every call sees the same record over roi.
        auto resetRoi = [&] {
            roiRecord = {2, 4, 2, 0, roi};
            roiPointer = &roiRecord;
        };
        for (std::int32_t j = 0; j < maxListed; ++j) {
            std::uint32_t id = 0;
            dims[0] = dims[1] = 0;
            // The dimensions are reset for each channel. A channel the library gives no dimensions
            // for logs 0 x 0 and, if it is the first, fails the channel-count check.
            dimRecord = {2, 2, 0, 0, dims};
            dimPointer = &dimRecord;
            code = Phoibos_ListDataChannels(handle, j, &id, name.record(), &dimPointer);
            if (code != 0)
                break;
            const std::string channel = fromVendor(name.bytes());
            if (channel.empty())
                continue;
            chanList.push_back({channel, id});
            log("DataChannel #" + formatInt(id) + ": " + channel + " [" + formatInt(dims[0]) + " x " +
                formatInt(dims[1]) + "]");
            // The ROI calls run only when two dimensions came back. A failed call is not raised,
            // it is just not logged.
            if (dimRecord.count == 2) {
                resetRoi();
                if (!failed(Phoibos_GetChannelMaxROI(handle, id, &roiPointer)))
                    log("  maxROI: " + roiText(roi));
                resetRoi();
                if (!failed(Phoibos_GetChannelROI(handle, id, &roiPointer)))
                    log("     ROI: " + roiText(roi));
                resetRoi();
                roi[0] = 0;
                roi[1] = 0;
                roi[2] = 0;
                roi[3] = 100;
                if (!failed(Phoibos_SetChannelROI(handle, id, &roiPointer)))
                    log("     ROI: set ok");
            }
            // The channel that is read (the first listed) decides the channel count.
            if (chanList.size() == 1) {
                // The first channel's first dimension must be between 1 and 65536.
                if (dims[0] == 0 || dims[0] > maxChannelCount)
                    throw EAnalyzerException("The detector reports " + formatInt(dims[0]) + " channels.");
                channelCount = static_cast<int>(dims[0]);
                log("Detector channel count = " + formatInt(channelCount));
            }
        }
        if (chanList.empty())
            fail("No data channels found.\r\n", code);
        // The first listed channel is the one acquire reads.
        chanId = chanList.front().id;
    }

    WF = getDefault("XPSRegion", "WF", 4.5);
    // Starts from the configured offsets for the channel count. For the delay-line detector, a
    // calibration file with enough rows replaces them.
    chDelta = configuredChannelDeltas(channelCount);
    if (detector == TDetectorID::det_DLD1D)
        loadCalibration_DLD1D();
    // open always ends in standby. isOpened is set only after every step succeeded.
    standBy();
    isOpened = true;
    isStandBy = true;
    log("PHOIBOS CONNECTED");
}

void TPhoibos::loadCalibration_DLD1D() {
    const std::filesystem::path file =
        getDefault("Phoibos", "DLD1DCalibrationFile", defaultCalibrationFile());
    const std::vector<double> column = readCalibrationColumn(file);
    // The file needs at least channelCount values, and extra values are ignored. With 128
    // channels, 130 values use the first 128, while 100 values leave the configured offsets in
    // place.
    if (channelCount <= 0 || column.size() < static_cast<std::size_t>(channelCount)) {
        log("Calibration not applied: " + file.string());
        return;
    }
    chDelta.assign(column.begin(), column.begin() + channelCount);
}

void TPhoibos::close() {
    // From the messages, device 0 is the analyzer and 1 the detector, and states -1, 0 and 1 mean
    // off, standby and on. A failing check raises, so the steps after it are not reached.
    isOpened = false;
    if (detector == TDetectorID::det_MCD)
        check(Phoibos_SetDeviceState(handle, 1, -1), "Can't switch off detector.\r\n");
    else
        dld.reset();
    check(Phoibos_SetDeviceState(handle, 0, -1), "Can't switch off analyzer.\r\n");
    check(Phoibos_SetLocked(handle, 0), "Can't unlock device.\r\n");
    Phoibos_Shutdown(handle);
}

void TPhoibos::standBy() {
    if (detector == TDetectorID::det_MCD)
        check(Phoibos_SetDeviceState(handle, 1, 0), "Can't switch detector to standby mode.\r\n");
    else
        dldChecked().close();
    check(Phoibos_SetDeviceState(handle, 0, 0), "Can't switch analyzer to standby mode.\r\n");
    isStandBy = true;
}

void TPhoibos::resumeStandBy() {
    // The analyzer is switched on and its state read back, and it must report 1 before the
    // detector is switched on the same way.
    check(Phoibos_SetDeviceState(handle, 0, 1), "Can't switch on analyzer.\r\n");
    std::int32_t state = -1;
    std::int32_t code = Phoibos_GetDeviceState(handle, 0, &state);
    if (failed(code) || state != 1)
        fail("Analyzer is not on.\r\n", code);
    if (detector == TDetectorID::det_MCD) {
        check(Phoibos_SetDeviceState(handle, 1, 1), "Can't switch on detector.\r\n");
        state = -1;
        code = Phoibos_GetDeviceState(handle, 1, &state);
        if (failed(code) || state != 1)
            fail("Detector is not on.\r\n", code);
    } else {
        dldChecked().open();
    }
    isStandBy = false;
}

void TPhoibos::setRegionParameters(double epass, double dwellMs, double udet, const std::string& mode) {
    // For a multichannel detector the dwell is sent in thousandths of a millisecond, for the
    // delay-line detector in milliseconds, rounded half to even: 1.5 ms gives 2 and 2.5 ms gives
    // 2.
    const double dwell = roundHalfEven(detector == TDetectorID::det_MCD ? dwellMs * 1000 : dwellMs);
    // The exposure time goes to the device as a 32-bit count (signed for the delay-line library):
    // refuse what it cannot carry.
    const double limit = detector == TDetectorID::det_MCD ? std::numeric_limits<std::uint32_t>::max()
                                                          : std::numeric_limits<std::int32_t>::max();
    // NaN fails this test too. The limits are 4294967295 for the multichannel detector and
    // 2147483647 for the delay-line one, so an MCD dwell above about 4294967 ms is refused.
    if (!(dwell >= 0 && dwell <= limit))
        throw EAnalyzerException("Dwell time out of range: " + formatGeneral(dwellMs) + " ms");
    Ep = epass;
    dwelltime = static_cast<std::uint32_t>(dwell);
    // The lens mode is matched by name without regard to case, and the first match wins.
    const auto it = std::find_if(modeList.begin(), modeList.end(), [&](const TPhoibosListEntry& entry) {
        return sameTextAscii(entry.name, mode);
    });
    if (it == modeList.end())
        throw EAnalyzerException("Lens Mode not found: " + mode);
    check(Phoibos_SetDeviceMode(handle, 0, it->id), "SetDeviceMode failed.\r\n");
    lastMode = mode;
    // Econv is always set to 90.0, then Edet and Epass are set, in that order.
    check(Phoibos_SetVoltage(handle, VoltageName_Econv(), 90.0, 0), "SetVoltage Econv failed.\r\n");
    check(Phoibos_SetVoltage(handle, VoltageName_Edet(), udet, 0), "SetVoltage Edet failed.\r\n");
    check(Phoibos_SetVoltage(handle, VoltageName_Epass(), Ep, 1), "SetVoltage Epass failed.\r\n");
}

void TPhoibos::setRegionParameters(double ekinStart, double, double epass, double dwellMs, double udet,
                                   const std::string& mode) {
    // The second argument is ignored. The start energy is set after the region's other parameters.
    setRegionParameters(epass, dwellMs, udet, mode);
    check(Phoibos_SetVoltage(handle, VoltageName_Ekin(), ekinStart, 1), "SetVoltage Ekin failed.\r\n");
}

void TPhoibos::setEnergy(double ekin) {
    // NaN fails the comparison too: no voltage is sent that is not a number.
    if (!(ekin >= 1))
        throw EAnalyzerException("Error: Ekin<1 (=" + formatGeneral(ekin) + "eV)");
    check(Phoibos_SetVoltage(handle, VoltageName_Ekin(), ekin, 1), "SetVoltage Ekin failed.\r\n");
    // Ek changes only after the device accepted the voltage. acquire builds its x values from Ek.
    Ek = ekin;
}

double TPhoibos::getEnergy() {
    double value = 0;
    // The value read back is stored in Ek as well as returned.
    check(Phoibos_GetVoltage(handle, VoltageName_Ekin(), &value), "GetVoltage Ekin failed.\r\n");
    Ek = value;
    return value;
}

void TPhoibos::acquire(std::vector<double>& xdata, std::vector<double>& ydata) {
    // Buffers one counter per channel, or none when channelCount is not positive.
    const auto n = static_cast<std::size_t>(std::max(0, channelCount));
    std::vector<std::uint32_t> counters(n);
    if (detector == TDetectorID::det_MCD) {
        // Up to five tries with retryPause_ between them, and the fifth failure raises with the
        // library's text.
        for (int attempt = 1;; ++attempt) {
            // A failed attempt may have written into the buffer: every attempt starts clean.
            std::fill(counters.begin(), counters.end(), 0u);
            // The record gives the counter buffer's length as both size and capacity and points at
            // its data.
            TLongWordArrHandleRec record{static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n), 0, 0,
                                         counters.data()};
            TLongWordArrHandleRec* pointer = &record;
            const std::int32_t code = Phoibos_AquireAndGetData(handle, dwelltime, chanId, &pointer, 0);
            if (!failed(code))
                break;
            if (attempt == exposureAttempts)
                fail("AquireAndGetData failed.\r\n", code);
            std::this_thread::sleep_for(retryPause_);
        }
    } else {
        TDldChannels& reader = dldChecked();
        // An exposure that failed, or read fewer channels than the detector has, delivered no counts.
        if (!reader.Exposure(dwelltime, counters)) {
            log("EXCEPTION EDetectorException: Exposure failed.");
            throw EDetectorException("Exposure failed.");
        }
        // An exposure that reported success but read fewer than channelCount channels is refused
        // as well.
        if (reader.lastExposureCount() < channelCount) {
            const std::string message = "Exposure read " + formatInt(reader.lastExposureCount()) + " of " +
                                        formatInt(channelCount) + " channels.";
            log("EXCEPTION EDetectorException: " + message);
            throw EDetectorException(message);
        }
    }
    xdata.resize(n);
    ydata.resize(n);
    // Each x is Ek plus the channel's offset times Ep. With Ek 100, offset 0.02 and Ep 20, x is
    // 100.4.
    for (std::size_t i = 0; i < n; ++i) {
        ydata[i] = counters[i];
        xdata[i] = Ek + channelDelta(static_cast<int>(i)) * Ep;
    }
}

// The names come back in listed order, without their ids.
std::vector<std::string> TPhoibos::deviceLensModes() const {
    std::vector<std::string> names;
    for (const auto& mode : modeList)
        names.push_back(mode.name);
    return names;
}

} // namespace ordexa
