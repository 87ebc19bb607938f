/*
 * Loads the delay-line detector library named in the configuration, binds its seven entry points
 * and reads its self-description, turning the library's UTF-16 text into UTF-8. The constructor
 * does all of this at once and unloads the library again if any step throws, so no half-bound
 * object escapes. Exposure asks the library for its channel count before each call, grows the
 * caller's buffer to fit and records how many counters were filled.
 */
#include "acquisition/DldChannels.h"

#include <algorithm>

#include "acquisition/Analyzer.h"
#include "support/Config.h"
#include "support/Encoding.h"
#include "support/NumberText.h"

namespace ordexa {

namespace {

// A description longer than this is cut: the library's answer sizes our buffer, so it is bounded.
constexpr std::int32_t maxInfoLength = 4096;

// A high surrogate followed by a low one forms one code point: 0xD83D then 0xDE00 gives 0x10000 +
// (0x3D << 10) + 0x200 = 0x1F600. Any lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(const char16_t* text, std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

} // namespace

std::filesystem::path defaultDldLibraryPath() {
    return vendorLibraryPath(getDefault("Phoibos", "DLDLibrary", "DldChannels.so"));
}

TDldChannels::TDldChannels() : TDldChannels(defaultDldLibraryPath()) {}

TDldChannels::TDldChannels(const std::filesystem::path& fileName)
    : dllFileName_(vendorLibraryPath(fileName.string())) {
    try {
        LoadDll();
    } catch (...) {
        FreeDll();
        throw;
    }
}

void TDldChannels::LoadDll() {
    if (library_.loaded())
        return;
    loadVendorLibrary<EDetectorException>(library_, dllFileName_);
    auto resolve = [this](auto& entry, const char* name) {
        bindVendorFunction<EDetectorException>(library_, entry, name);
    };
    resolve(Dll_Info, "_Dll_Info");
    resolve(Dld_Open, "_Dld_Open");
    resolve(Dld_Close, "_Dld_Close");
    resolve(Dld_IsOpened, "_Dld_IsOpened");
    resolve(Dld_IsSimulation, "_Dld_IsSimulation");
    resolve(Dld_GetChannelCount, "_Dld_GetChannelCount");
    resolve(Dld_Exposure, "_Dld_Exposure");
    ReadInfo();
}

void TDldChannels::FreeDll() {
    Dll_Info = nullptr;
    Dld_Open = nullptr;
    Dld_Close = nullptr;
    Dld_IsOpened = nullptr;
    Dld_IsSimulation = nullptr;
    Dld_GetChannelCount = nullptr;
    Dld_Exposure = nullptr;
    library_.unload();
}

void TDldChannels::ReadInfo() {
    info_.clear();
    // The first call, with no buffer, asks for the length. A negative answer becomes 0, and an
    // answer above 4096 is cut to 4096.
    const std::int32_t length = std::clamp(Dll_Info(nullptr, 0), 0, maxInfoLength);
    if (length == 0)
        return;
    std::u16string buffer(static_cast<std::size_t>(length), u'\0');
    // The second call fills the buffer. The count it reports is clamped to the buffer length, so
    // the conversion never reads past the buffer.
    const std::int32_t written = std::clamp(Dll_Info(buffer.data(), length), 0, length);
    info_ = utf16ToUtf8(buffer.data(), static_cast<std::size_t>(written));
}

bool TDldChannels::Exposure(std::uint32_t dwellMs, std::vector<std::uint32_t>& data) {
    const int n = Dld_GetChannelCount();
    // A negative count cannot size the buffer, so it is reported as a detector error.
    if (n < 0)
        throw EDetectorException("The detector reports " + formatInt(n) + " channels.");
    if (data.size() < static_cast<std::size_t>(n))
        data.resize(static_cast<std::size_t>(n));
    lastExposureCount_ = n;
    // The buffer is only grown, never shrunk, so data may be longer than n. Only the first n
    // entries come from this exposure, and lastExposureCount tells how many that is.
    return Dld_Exposure(static_cast<std::int32_t>(dwellMs), data.data(), n) != 0;
}

} // namespace ordexa
