#pragma once
// The binary interface of the analyzer control library and of the delay-line detector library, as
// both sides see it: the records shared with the analyzer library and the signatures of every entry
// point. Plain C types only, so that a replacement library (and the test doubles) can include it.
//
// The analyzer library fills records whose buffers the caller owns. Every count field is 32 bits;
// the buffer address is a native pointer. The caller passes the address of its pointer to a record.
#include <cstdint>

namespace ordexa::vendor {

// A string buffer: capacity in bytes (twice), 0, the buffer.
struct LStrHandleRec {
    std::uint32_t capacity;
    std::uint32_t capacity2;
    std::uint32_t reserved;
    char* buffer;
};

// An array of 32-bit unsigned values: element count (twice), 0, 0, the array.
struct TLongWordArrHandleRec {
    std::uint32_t count;
    std::uint32_t count2;
    std::uint32_t reserved;
    std::uint32_t reserved2;
    std::uint32_t* data;
};

// A 2 x 2 array (a region of interest): dimension 1 (2), element count (4), dimension 2 (2), 0, the
// four values (x from .. x to) x (y from .. y to).
struct TLongWord2DArrHandleRec {
    std::uint32_t dim1;
    std::uint32_t count;
    std::uint32_t dim2;
    std::uint32_t reserved;
    std::uint32_t* data;
};

extern "C" {
// Error codes.
using EC_Code_t = std::int32_t (*)();
using EC_TO_TEXT_t = const char* (*)(std::int32_t code);
// Opaque voltage names (zero-terminated text).
using VoltageName_t = const char* (*)();
using Phoibos_ListDevices_t = std::int32_t (*)(std::int32_t kind, std::int32_t index, LStrHandleRec** name);
using Phoibos_Initialize_t = std::int32_t (*)(void** handle, const char* analyzer, const char* detector);
using Phoibos_Shutdown_t = std::int32_t (*)(void* handle);
using Phoibos_Terminate_t = std::int32_t (*)();
using Phoibos_SetDeviceState_t = std::int32_t (*)(void* handle, std::int32_t device, std::int32_t state);
using Phoibos_GetDeviceState_t = std::int32_t (*)(void* handle, std::int32_t device, std::int32_t* state);
using Phoibos_SetLocked_t = std::int32_t (*)(void* handle, std::int32_t locked);
using Phoibos_GetLocked_t = std::int32_t (*)(void* handle, std::int32_t* locked);
using Phoibos_GetDeviceMode_t = std::int32_t (*)(void* handle, std::int32_t device, std::uint32_t* mode);
using Phoibos_ListDeviceModes_t = std::int32_t (*)(void* handle, std::int32_t device, std::int32_t index,
                                                   std::uint32_t* mode, LStrHandleRec** name);
using Phoibos_SetDeviceMode_t = std::int32_t (*)(void* handle, std::int32_t device, std::uint32_t mode);
using Phoibos_ListVoltages_t = std::int32_t (*)(void* handle, std::int32_t index, LStrHandleRec** name);
using Phoibos_GetVoltagesRange_t = std::int32_t (*)(void* handle, const char* name, double* lower,
                                                    double* upper);
using Phoibos_GetVoltage_t = std::int32_t (*)(void* handle, const char* name, double* value);
using Phoibos_SetVoltage_t = std::int32_t (*)(void* handle, const char* name, double value,
                                              std::int32_t flag);
using Phoibos_ListDataChannels_t = std::int32_t (*)(void* handle, std::int32_t index, std::uint32_t* channel,
                                                    LStrHandleRec** name, TLongWordArrHandleRec** dims);
using Phoibos_ChannelROI_t = std::int32_t (*)(void* handle, std::uint32_t channel,
                                              TLongWord2DArrHandleRec** roi);
using Phoibos_AquireAndGetData_t = std::int32_t (*)(void* handle, std::uint32_t dwell, std::uint32_t channel,
                                                    TLongWordArrHandleRec** data, std::int32_t reserved);

// The delay-line detector library. Booleans are 32-bit integers (non-zero is true); the description
// is UTF-16.
using Dll_Info_t = std::int32_t (*)(char16_t* buffer, std::int32_t size);
using Dld_Void_t = void (*)();
using Dld_Bool_t = std::int32_t (*)();
using Dld_GetChannelCount_t = std::int32_t (*)();
using Dld_Exposure_t = std::int32_t (*)(std::int32_t milliseconds, std::uint32_t* counters,
                                        std::int32_t count);
}

} // namespace ordexa::vendor
