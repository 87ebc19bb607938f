#pragma once
// The delay-line detector library: a thin loader of its seven entry points and the exposure call.
// Every failure raises EDetectorException.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "acquisition/PhoibosLibrary.h"
#include "acquisition/VendorLibrary.h"

namespace ordexa {

// The library named by [Phoibos] DLDLibrary (default "DldChannels.so" beside the executable).
std::filesystem::path defaultDldLibraryPath();

class TDldChannels {
public:
    // Loads the library (a name without folder is taken in ExeDir) and reads its description.
    explicit TDldChannels(const std::filesystem::path& fileName);
    TDldChannels();
    ~TDldChannels() { FreeDll(); }
    TDldChannels(const TDldChannels&) = delete;
    TDldChannels& operator=(const TDldChannels&) = delete;

    // Nothing when loaded already. "Error loading library" / "Error loading dll, function ... not found".
    void LoadDll();
    void FreeDll();
    // The library's self-description (bounded; UTF-16 converted to UTF-8).
    void ReadInfo();

    // Exposes for dwellMs milliseconds: data grows to the library's channel count if shorter and
    // receives the counts of that many channels. Returns the library's success flag.
    bool Exposure(std::uint32_t dwellMs, std::vector<std::uint32_t>& data);
    // The number of counters the last Exposure filled.
    int lastExposureCount() const { return lastExposureCount_; }

    void open() { Dld_Open(); }
    void close() { Dld_Close(); }
    int channelCount() { return Dld_GetChannelCount(); }

    const std::filesystem::path& dllFileName() const { return dllFileName_; }
    const std::string& info() const { return info_; }

    vendor::Dll_Info_t Dll_Info = nullptr;
    vendor::Dld_Void_t Dld_Open = nullptr;
    vendor::Dld_Void_t Dld_Close = nullptr;
    vendor::Dld_Bool_t Dld_IsOpened = nullptr;
    vendor::Dld_Bool_t Dld_IsSimulation = nullptr;
    vendor::Dld_GetChannelCount_t Dld_GetChannelCount = nullptr;
    vendor::Dld_Exposure_t Dld_Exposure = nullptr;

private:
    TVendorLibrary library_;
    std::filesystem::path dllFileName_;
    std::string info_;
    int lastExposureCount_ = 0;
};

} // namespace ordexa
