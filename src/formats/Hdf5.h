#pragma once
// A small layer over the HDF5 C library for the NeXus files: handles that close themselves, and the
// few writes and reads those files need, each one checked. A failing call raises EOrdexaError naming
// what was being done. Reads bound what a file declares (string lengths, ranks, element counts, the
// members of a group) before memory is taken for it, and never follow a link into another file.
//
// Every public function of the NeXus reader and writer opens an ErrorsOff first: the library's own
// printing of its error stack to standard error is off for that thread while it lives.
#include <hdf5.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ordexa::hdf5 {

template <herr_t (*Close)(hid_t)> class Handle {
public:
    Handle() = default;
    explicit Handle(hid_t id) : id_(id) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : id_(std::exchange(other.id_, H5I_INVALID_HID)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            id_ = std::exchange(other.id_, H5I_INVALID_HID);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    hid_t id() const { return id_; }
    explicit operator bool() const { return id_ >= 0; }
    void reset() {
        if (id_ >= 0)
            Close(id_);
        id_ = H5I_INVALID_HID;
    }

private:
    hid_t id_ = H5I_INVALID_HID;
};

using File = Handle<H5Fclose>;
using Group = Handle<H5Gclose>;
using Dataset = Handle<H5Dclose>;
using Dataspace = Handle<H5Sclose>;
using Datatype = Handle<H5Tclose>;
using Attribute = Handle<H5Aclose>;
using PropertyList = Handle<H5Pclose>;

// While it lives, the library prints no error stack on this thread.
class ErrorsOff {
public:
    ErrorsOff();
    ~ErrorsOff();
    ErrorsOff(const ErrorsOff&) = delete;
    ErrorsOff& operator=(const ErrorsOff&) = delete;

private:
    H5E_auto2_t function_ = nullptr;
    void* data_ = nullptr;
};

// `id`, or EOrdexaError("Cannot <what>") when it is negative.
hid_t check(hid_t id, std::string_view what);
void checkStatus(herr_t status, std::string_view what);

// --- writing -----------------------------------------------------------------------------------------

File createFile(const std::filesystem::path& fileName);
// A group with its NX_class attribute.
Group createGroup(hid_t parent, const std::string& name, std::string_view nxClass);

// Attributes: a UTF-8 string, a list of them, a real, an integer, a list of integers.
void setAttribute(hid_t object, const std::string& name, std::string_view value);
void setAttribute(hid_t object, const std::string& name, const std::vector<std::string>& values);
void setAttribute(hid_t object, const std::string& name, double value);
void setAttribute(hid_t object, const std::string& name, long long value);
void setAttribute(hid_t object, const std::string& name, const std::vector<long long>& values);

// Datasets written whole: a UTF-8 string, a list of strings, a real (with its units when given).
void writeString(hid_t parent, const std::string& name, std::string_view value);
void writeStrings(hid_t parent, const std::string& name, const std::vector<std::string>& values);
Dataset writeReal(hid_t parent, const std::string& name, double value, std::string_view units = {});
Dataset writeInteger(hid_t parent, const std::string& name, long long value);

// How a large array is stored: gzip at `level` (0: none, contiguous) in chunks of `chunk` (one
// entry per dimension; only with compression).
struct Storage {
    int gzipLevel = 0;
    std::vector<hsize_t> chunk;
};

// An array of `type` (H5T_NATIVE_DOUBLE, ...) with the given dimensions, written whole from `data`
// (which holds their product of elements).
Dataset writeArray(hid_t parent, const std::string& name, hid_t type, const std::vector<hsize_t>& dims,
                   const void* data, const Storage& storage = {});
Dataset writeReals(hid_t parent, const std::string& name, std::span<const double> values,
                   std::string_view units = {});
// Bytes as a one-dimensional array of unsigned 8-bit integers (NeXus's NX_BINARY).
Dataset writeBytes(hid_t parent, const std::string& name, std::string_view bytes, const Storage& storage = {});
// An array written in pieces by writeBlock.
Dataset createArray(hid_t parent, const std::string& name, hid_t type, const std::vector<hsize_t>& dims,
                    const Storage& storage);
// Writes the block at `offset` with the extent `count` (one entry per dimension) from `data`.
void writeBlock(hid_t dataset, hid_t type, const std::vector<hsize_t>& offset,
                const std::vector<hsize_t>& count, const void* data);

// --- reading -----------------------------------------------------------------------------------------

// The 8 bytes every HDF5 file starts with (when it has no user block).
inline constexpr std::string_view signature{"\x89HDF\r\n\x1a\n", 8};

// Opens a file for reading; EOrdexaError when it is no HDF5 file the library can open.
File openFile(const std::filesystem::path& fileName);

struct Limits {
    std::size_t stringBytes = std::size_t(1) << 20; // one string
    std::size_t elements = std::size_t(1) << 27;    // one array (1 GB of reals)
    int rank = 4;
};

// The members of a group that are stored in this file (hard and soft links; links to other files
// and user-defined links are left out), in name order; at most `maxMembers` (more is an error).
std::vector<std::string> memberNames(hid_t group, std::size_t maxMembers = 10000);
// What the member is: H5O_TYPE_GROUP, H5O_TYPE_DATASET, ... or H5O_TYPE_UNKNOWN when it does not
// exist, cannot be resolved or lies in another file.
H5O_type_t memberType(hid_t group, const std::string& name);
// The address of the object a member is, to tell objects reached twice.
haddr_t memberAddress(hid_t group, const std::string& name);

Group openGroup(hid_t parent, const std::string& name);
Dataset openDataset(hid_t parent, const std::string& name);

// A string attribute (fixed or variable length, scalar or the first of a list), or nothing when
// there is none or it is not a string. Longer than the limit: EOrdexaError.
std::optional<std::string> stringAttribute(hid_t object, const std::string& name, const Limits& limits = {});
// A numeric attribute's first element as a real, or nothing.
std::optional<double> realAttribute(hid_t object, const std::string& name);
// A list attribute: strings (fixed or variable length), or the one string of a scalar.
std::vector<std::string> stringListAttribute(hid_t object, const std::string& name, const Limits& limits = {});
// A string dataset (scalar or the first of a list), or nothing when it is no string.
std::optional<std::string> readString(hid_t dataset, const Limits& limits = {});

// A one-dimensional array of bytes (writeBytes), at most `limits.stringBytes` of them.
std::string readBytes(hid_t dataset, const Limits& limits = {});
// The extent of a dataset, bounded by the limits (rank, total elements).
std::vector<hsize_t> extent(hid_t dataset, const Limits& limits = {});
// Whether the dataset holds numbers (integers or reals).
bool isNumeric(hid_t dataset);
// The whole dataset converted to reals, bounded by the limits.
std::vector<double> readReals(hid_t dataset, std::vector<hsize_t>& dims, const Limits& limits = {});
// The block at `offset` with the extent `count` converted to reals into `out`.
void readRealBlock(hid_t dataset, const std::vector<hsize_t>& offset, const std::vector<hsize_t>& count,
                   double* out);
// The same for 32-bit unsigned integers and 64-bit integers.
void readBlock(hid_t dataset, hid_t memoryType, const std::vector<hsize_t>& offset,
               const std::vector<hsize_t>& count, void* out);

} // namespace ordexa::hdf5
