#pragma once
// The hemispherical analyzer driven through the vendor's analyzer control library, with either the
// library's multi-channel detector or a delay-line detector read through TDldChannels.
//
// Every library call's result is checked: a failure raises EAnalyzerException with a fixed text,
// a line break and the library's text for the error code. Everything open() does, and every
// failure, is appended to "phoibos.log" in the settings folder.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "acquisition/Analyzer.h"
#include "acquisition/DldChannels.h"
#include "acquisition/PhoibosLibrary.h"
#include "acquisition/VendorLibrary.h"

namespace ordexa {

enum class TDetectorID { det_MCD, det_DLD1D };

// A name the library listed with its identifier (lens modes, data channels).
struct TPhoibosListEntry {
    std::string name;
    std::uint32_t id = 0;
};

// The analyzer library named by [Phoibos] AnalyzerLibrary (default "SL2_AD.so" beside the executable).
std::filesystem::path defaultPhoibosLibraryPath();
// "phoibos.log" in the settings folder, the analyzer's protocol log.
std::filesystem::path phoibosLogFile();

class TPhoibos : public TAnalyzer {
public:
    // Loads the library (every entry point must be present), deletes an old log. Throws
    // EAnalyzerException when the library or one of its functions is missing.
    TPhoibos();
    explicit TPhoibos(const std::filesystem::path& library);
    ~TPhoibos() override;

    std::string className() const override { return "TPhoibos"; }

    void open() override;
    void close() override;
    void standBy() override;
    void resumeStandBy() override;
    void setRegionParameters(double ekinStart, double ekinEnd, double epass, double dwellMs, double udet,
                             const std::string& mode) override;
    void setRegionParameters(double epass, double dwellMs, double udet, const std::string& mode) override;
    void setEnergy(double ekin) override;
    double getEnergy() override;
    void acquire(std::vector<double>& xdata, std::vector<double>& ydata) override;
    std::vector<std::string> deviceLensModes() const override;

    // Channel offsets of the delay-line detector from the calibration table, when it covers every
    // channel.
    void loadCalibration_DLD1D();

    // The pause between failed exposure attempts (200 ms).
    void setRetryPause(std::chrono::milliseconds pause) { retryPause_ = pause; }

    std::uint32_t dwelltime = 0; // microseconds for det_MCD, milliseconds for det_DLD1D
    double Ep = 0;
    double Ek = 0;
    std::uint32_t chanId = 0;
    std::unique_ptr<TDldChannels> dld;
    TDetectorID detector = TDetectorID::det_MCD;
    std::vector<std::string> analList, detList, voltageList;
    std::vector<TPhoibosListEntry> modeList, chanList;
    void* handle = nullptr;
    std::string lastMode;
    std::filesystem::path logfile;

private:
    void loadDLLs(const std::filesystem::path& library);
    void log(std::string_view line) const;
    std::string codeText(std::int32_t code) const;
    bool failed(std::int32_t code) const { return code != EC_NONE(); }
    // Throws EAnalyzerException(text + the code's text), logging it outside open().
    [[noreturn]] void fail(std::string_view text, std::int32_t code) const;
    void check(std::int32_t code, std::string_view text) const {
        if (failed(code))
            fail(text, code);
    }
    TDldChannels& dldChecked() const;
    void openSteps();

    TVendorLibrary library_;
    bool opening_ = false;
    std::chrono::milliseconds retryPause_{200};

    vendor::EC_Code_t EC_NONE = nullptr;
    vendor::EC_TO_TEXT_t EC_TO_TEXT = nullptr;
    vendor::EC_Code_t EC_ERROR = nullptr;
    vendor::EC_Code_t EC_PARAMETER = nullptr;
    vendor::EC_Code_t EC_SYNC = nullptr;
    vendor::VoltageName_t VoltageName_Ekin = nullptr;
    vendor::VoltageName_t VoltageName_Epass = nullptr;
    vendor::VoltageName_t VoltageName_Edet = nullptr;
    vendor::VoltageName_t VoltageName_Econv = nullptr;
    vendor::VoltageName_t VoltageName_Escn = nullptr;
    vendor::Phoibos_ListDevices_t Phoibos_ListDevices = nullptr;
    vendor::Phoibos_Initialize_t Phoibos_Initialize = nullptr;
    vendor::Phoibos_Shutdown_t Phoibos_Shutdown = nullptr;
    vendor::Phoibos_Terminate_t Phoibos_Terminate = nullptr;
    vendor::Phoibos_SetDeviceState_t Phoibos_SetDeviceState = nullptr;
    vendor::Phoibos_GetDeviceState_t Phoibos_GetDeviceState = nullptr;
    vendor::Phoibos_SetLocked_t Phoibos_SetLocked = nullptr;
    vendor::Phoibos_GetLocked_t Phoibos_GetLocked = nullptr;
    vendor::Phoibos_GetDeviceMode_t Phoibos_GetDeviceMode = nullptr;
    vendor::Phoibos_ListDeviceModes_t Phoibos_ListDeviceModes = nullptr;
    vendor::Phoibos_SetDeviceMode_t Phoibos_SetDeviceMode = nullptr;
    vendor::Phoibos_ListVoltages_t Phoibos_ListVoltages = nullptr;
    vendor::Phoibos_GetVoltagesRange_t Phoibos_GetVoltagesRange = nullptr;
    vendor::Phoibos_GetVoltage_t Phoibos_GetVoltage = nullptr;
    vendor::Phoibos_SetVoltage_t Phoibos_SetVoltage = nullptr;
    vendor::Phoibos_ListDataChannels_t Phoibos_ListDataChannels = nullptr;
    vendor::Phoibos_ChannelROI_t Phoibos_GetChannelMaxROI = nullptr;
    vendor::Phoibos_ChannelROI_t Phoibos_GetChannelROI = nullptr;
    vendor::Phoibos_ChannelROI_t Phoibos_SetChannelROI = nullptr;
    vendor::Phoibos_AquireAndGetData_t Phoibos_AquireAndGetData = nullptr;
};

// The calibration table's second column, read as blank-separated numbers with "#" comments; empty
// when the file cannot be read or has fewer than two columns.
std::vector<double> readCalibrationColumn(const std::filesystem::path& file);

} // namespace ordexa
