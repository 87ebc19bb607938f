/*
 * Wraps the HDF5 C library so the formats can write files and read them back. Each library call's
 * negative result goes through check or checkStatus and becomes an EOrdexaError that begins with
 * "Cannot", and the handles it returns are held in File, Group, Dataset, Attribute, Datatype,
 * Dataspace and PropertyList objects. Before reading, the readers bound every array's rank,
 * element count and text length by a Limits value. They also refuse values kept in other files and
 * arrays that declare far more bytes than the file stores, and they open names through access
 * lists that refuse external links. Errors raised while reading an object are prefixed with its
 * path or attribute name by named.
 */
#include "formats/Hdf5.h"

#include "support/Errors.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ordexa::hdf5 {

namespace {

// Every library failure in this file ends here, so all such messages read like "Cannot open group
// "entry"".
[[noreturn]] void fail(std::string_view what) {
    throw EOrdexaError("Cannot " + std::string(what));
}

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// A fixed-length size is raised to at least 1 because the library refuses a string type of size 0;
// a variable-length type ignores `size`.
Datatype utf8Type(bool variable, std::size_t size = 0) {
    Datatype type(check(H5Tcopy(H5T_C_S1), "make a string type"));
    checkStatus(H5Tset_size(type.id(), variable ? H5T_VARIABLE : std::max<std::size_t>(size, 1)),
                "size a string type");
    checkStatus(H5Tset_cset(type.id(), H5T_CSET_UTF8), "make a UTF-8 string type");
    return type;
}

// A single-element dataspace, used for one number or one text.
Dataspace scalarSpace() {
    return Dataspace(check(H5Screate(H5S_SCALAR), "make a scalar dataspace"));
}

// The rank is the length of `dims`, and no maximum extent is set, so the array cannot grow later.
Dataspace simpleSpace(const std::vector<hsize_t>& dims) {
    return Dataspace(check(H5Screate_simple(int(dims.size()), dims.data(), nullptr), "make a dataspace"));
}

// A one-dimensional dataspace of `count` elements; a count of 0 gives an empty list.
Dataspace listSpace(std::size_t count) {
    const hsize_t n = count;
    return Dataspace(check(H5Screate_simple(1, &n, nullptr), "make a dataspace"));
}

// An existing attribute of that name is deleted first, so a new value can replace an old one even
// when its type or extent differs.
void writeAttribute(hid_t object, const std::string& name, hid_t type, hid_t space, const void* data) {
    if (H5Aexists(object, name.c_str()) > 0)
        checkStatus(H5Adelete(object, name.c_str()), "replace attribute " + quoted(name));
    Attribute attr(check(H5Acreate2(object, name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT),
                         "create attribute " + quoted(name)));
    checkStatus(H5Awrite(attr.id(), type, data), "write attribute " + quoted(name));
}

// The block at `offset` with the extent `count` selected in a dataset, and a memory space of its shape.
struct BlockSpaces {
    // Declared in this order because members are initialised in declaration order, and `memory`
    // takes its shape from `count` alone, contiguous from zero, while `file` selects the block out
    // of the whole dataset extent.
    Dataspace file, memory;
    BlockSpaces(hid_t dataset, const std::vector<hsize_t>& offset, const std::vector<hsize_t>& count)
        : file(check(H5Dget_space(dataset), "get the extent of an array")), memory(simpleSpace(count)) {
        // Offset and count must have the dataset's rank, and offset+count must lie inside its
        // extent, or the selection fails and throws.
        checkStatus(H5Sselect_hyperslab(file.id(), H5S_SELECT_SET, offset.data(), nullptr, count.data(), nullptr),
                    "select a block of an array");
    }
};

// The pointers point into the strings' own buffers, so they are valid only while `values` is alive
// and unchanged; the writers pass them on as variable-length strings.
std::vector<const char*> pointersTo(const std::vector<std::string>& values) {
    std::vector<const char*> p;
    p.reserve(values.size());
    for (const std::string& v : values)
        p.push_back(v.c_str());
    return p;
}

// A string type as stored, checked for what it declares: variable-length, or fixed up to the limit.
struct StoredString {
    bool variable = false;
    std::size_t size = 0;
};

// Returns nothing for a non-string type, so callers can skip the value instead of failing.
std::optional<StoredString> storedString(hid_t type, const Limits& limits) {
    if (H5Tget_class(type) != H5T_STRING)
        return std::nullopt;
    StoredString s;
    s.variable = H5Tis_variable_str(type) > 0;
    if (!s.variable) {
        s.size = H5Tget_size(type);
        // A fixed size of 0 and one above limits.stringBytes are both refused here, before any
        // buffer of that size is allocated.
        if (s.size == 0 || s.size > limits.stringBytes)
            throw EOrdexaError("A text of " + std::to_string(s.size) + " bytes is longer than accepted");
    }
    return s;
}

// The element count of a dataspace, refused beyond the limits.
std::size_t checkedCount(hid_t space, const Limits& limits, std::vector<hsize_t>* dimsOut) {
    // A scalar dataspace has rank 0, so dims stays empty and count stays 1.
    const int rank = H5Sget_simple_extent_ndims(space);
    if (rank < 0)
        fail("read the extent of an array");
    if (rank > limits.rank)
        throw EOrdexaError("An array of " + std::to_string(rank) + " dimensions is beyond what is accepted");
    std::vector<hsize_t> dims(std::size_t(rank), 0);
    if (rank > 0 && H5Sget_simple_extent_dims(space, dims.data(), nullptr) < 0)
        fail("read the extent of an array");
    std::size_t count = 1;
    for (hsize_t d : dims) {
        // Dividing the limit instead of multiplying the count keeps the product from overflowing.
        // For example, with 1,000,000 elements allowed and dims {1000, 2000}: the first step
        // checks 1 > 1000 and makes count 1000; the second checks 1000 > 500 and throws. A zero
        // dimension skips the test and makes count 0.
        if (d != 0 && count > limits.elements / d)
            throw EOrdexaError("An array of more than " + std::to_string(limits.elements) +
                               " elements is beyond what is accepted");
        count *= std::size_t(d);
    }
    // Catches a single dimension above the limit, which the loop lets through while count is still
    // 1.
    if (count > limits.elements)
        throw EOrdexaError("An array of more than " + std::to_string(limits.elements) +
                           " elements is beyond what is accepted");
    if (dimsOut)
        *dimsOut = std::move(dims);
    return count;
}

// Where an object lies in its file ("/entry1/data/data"), for messages.
std::string pathOf(hid_t object) {
    // Zero-filled and read through strnlen, so a name longer than the buffer is cut short and
    // still gives a valid string.
    char buffer[512] = {};
    // A result of 0 means the object has no name (for example, it was opened anonymously), so
    // messages then say "an object".
    if (H5Iget_name(object, buffer, sizeof buffer) <= 0)
        return "an object";
    return quoted(std::string(buffer, strnlen(buffer, sizeof buffer)));
}

std::string attributeOf(hid_t object, const std::string& name) {
    // The attribute name is cut to 256 characters so a long name stored in the file cannot make
    // the message huge.
    return "attribute " + quoted(name.substr(0, 256)) + " of " + pathOf(object);
}

// What `read` returns; its refusal names `what` it was reading.
template <class Read> auto named(const std::string& what, Read&& read) -> decltype(read()) {
    // Only EOrdexaError is caught; any other exception passes through unchanged.
    try {
        return read();
    } catch (const EOrdexaError& e) {
        const std::string& message = e.message();
        // A message that already starts with `what` is rethrown as it is, so nested named calls do
        // not repeat the prefix. Otherwise "Cannot read a text" becomes ""/entry/title": Cannot
        // read a text".
        if (message.rfind(what, 0) == 0)
            throw;
        throw EOrdexaError(what + ": " + message);
    }
}

// More than deflate can pack (about 1:1032): an array declaring more bytes than this many times what
// the file stores for it is not in the file.
constexpr double maxPackingRatio = 1100;
// Small arrays never written (read back as their fill value) are let through.
constexpr double unstoredBytesAllowed = 65536;

// The values of a dataset of `count` elements come from this file: values kept in other files
// (external storage, virtual datasets) are refused, and so is an extent far beyond the bytes the file
// holds for it, so that a few bytes of file cannot make the reader take gigabytes of memory.
void checkStoredHere(hid_t dataset, std::size_t count) {
    // The creation property list records how the values are laid out; it is closed when `create`
    // goes out of scope.
    PropertyList create(check(H5Dget_create_plist(dataset), "read how " + pathOf(dataset) + " is stored"));
    if (H5Pget_layout(create.id()) == H5D_VIRTUAL || H5Pget_external_count(create.id()) != 0)
        throw EOrdexaError(pathOf(dataset) + " keeps its values in other files, which are not read");
    Datatype type(check(H5Dget_type(dataset), "read the type of " + pathOf(dataset)));
    // Both sizes are computed as doubles so the product of count and element size cannot overflow
    // an integer.
    const double declared = double(count) * double(H5Tget_size(type.id()));
    // The storage size is 0 for a dataset that was never written, and unstoredBytesAllowed exists
    // for that case.
    const double stored = double(H5Dget_storage_size(dataset));
    // For example, one million doubles declare 8,000,000 bytes. With 1,000 bytes stored, the bound
    // is 1,000 × 1100 + 65,536 = 1,165,536, so the dataset is refused; with 8,000 bytes stored,
    // the bound is 8,865,536, so it passes.
    if (declared > stored * maxPackingRatio + unstoredBytesAllowed)
        throw EOrdexaError(pathOf(dataset) + " declares " + std::to_string((long long)declared) +
                           " bytes of values, but the file holds " + std::to_string((long long)stored) +
                           " bytes for it");
}

// The element count of a dataset (its extent in `dims`), checked against the limits and against what
// the file stores for it; errors name the dataset.
std::size_t datasetCount(hid_t dataset, const Limits& limits, std::vector<hsize_t>* dims) {
    // The extent is checked against the limits before the storage test, because the storage test
    // needs the count that the extent yields.
    Dataspace space(check(H5Dget_space(dataset), "read the extent of " + pathOf(dataset)));
    // Errors from the limit check are prefixed with the dataset's path. checkStoredHere's own
    // messages already name it.
    const std::size_t count = named(pathOf(dataset), [&] { return checkedCount(space.id(), limits, dims); });
    checkStoredHere(dataset, count);
    return count;
}

// Reads the first string of a string attribute or dataset through `read` (H5Aread or H5Dread).
template <class Read>
std::string firstString(hid_t storedType, hid_t space, const Limits& limits, Read&& read) {
    // Every caller checks that the type class is H5T_STRING before calling, so `s` is engaged
    // below.
    const std::optional<StoredString> s = storedString(storedType, limits);
    std::vector<hsize_t> dims;
    // The count uses the caller's text length with fixed bounds on element count and rank,
    // independent of the caller's array limits. The whole extent is read even though only the
    // first text is returned.
    const std::size_t count = checkedCount(space, Limits{limits.stringBytes, 1 << 20, 1}, &dims);
    if (count == 0)
        return {};
    if (s->variable) {
        // The library allocates each string; they are freed before anything can throw.
        std::vector<char*> strings(count, nullptr);
        Datatype memType = utf8Type(true);
        if (!read(memType.id(), strings.data()))
            fail("read a text");
        // At most stringBytes+1 bytes are copied. A longer first text therefore shows up in the
        // size check below, which runs only after every string has been freed.
        std::string first = strings[0] ? std::string(strings[0], strnlen(strings[0], limits.stringBytes + 1)) : "";
        Dataspace memSpace = listSpace(count);
        // Frees every string the library allocated for the read, not only the first.
        H5Dvlen_reclaim(memType.id(), memSpace.id(), H5P_DEFAULT, strings.data());
        if (first.size() > limits.stringBytes)
            throw EOrdexaError("A text is longer than accepted");
        return first;
    }
    // Bounds the buffer to about stringBytes plus one element. For example, with 4,096 bytes
    // allowed and 16-byte texts, at most 257 texts are read, a buffer of 4,113 bytes.
    if (count > limits.stringBytes / s->size + 1)
        throw EOrdexaError("A list of texts is longer than accepted");
    // The extra zero byte ends the buffer even when the last text fills its whole slot.
    std::vector<char> bytes(count * s->size + 1, '\0');
    Datatype memType = utf8Type(false, s->size);
    if (!read(memType.id(), bytes.data()))
        fail("read a text");
    // Stops at the first NUL or at the slot size, whichever comes first.
    std::string first(bytes.data(), strnlen(bytes.data(), s->size));
    // Fixed-length strings may be padded with blanks.
    while (!first.empty() && first.back() == ' ')
        first.pop_back();
    return first;
}

// Returning a negative value from the external-link callback makes the traversal of that link
// fail, so opening any name that passes through an external link fails.
herr_t refuseExternalLink(const char*, const char*, const char*, const char*, unsigned*, hid_t, void*) {
    return -1;
}

// Property lists of the kind `cls` that refuse a link into another file, so that no file names the
// reader into another one.
hid_t refusingExternalLinks(hid_t cls) {
    // Each list is created once and kept open for the rest of the program, because it is held in
    // the static variables below.
    const hid_t id = H5Pcreate(cls);
    if (id < 0 || H5Pset_elink_cb(id, refuseExternalLink, nullptr) < 0)
        return H5P_DEFAULT;
    return id;
}

// How names are resolved, groups and datasets opened (the access lists of both are link access lists).
hid_t linkAccess() {
    // Built on the first call and shared by every later one; memberType and memberAddress resolve
    // names through it.
    static const hid_t access = refusingExternalLinks(H5P_LINK_ACCESS);
    return access;
}

hid_t groupAccess() {
    static const hid_t access = refusingExternalLinks(H5P_GROUP_ACCESS);
    return access;
}

hid_t datasetAccess() {
    static const hid_t access = refusingExternalLinks(H5P_DATASET_ACCESS);
    return access;
}

} // namespace

// Saves the library's automatic error printer and its data, then switches it off, so failed calls
// that this code handles are not printed.
ErrorsOff::ErrorsOff() {
    H5Eget_auto2(H5E_DEFAULT, &function_, &data_);
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
}

// Restores the handler saved at construction, so objects of this class must be destroyed in the
// reverse order of their creation.
ErrorsOff::~ErrorsOff() {
    H5Eset_auto2(H5E_DEFAULT, function_, data_);
}

// Any negative id means the call failed. `what` completes the message that begins with "Cannot".
hid_t check(hid_t id, std::string_view what) {
    if (id < 0)
        fail(what);
    return id;
}

void checkStatus(herr_t status, std::string_view what) {
    if (status < 0)
        fail(what);
}

// --- writing -----------------------------------------------------------------------------------------

File createFile(const std::filesystem::path& fileName) {
    // Creation order is tracked, so that readers that list members in that order see them as written.
    PropertyList create(check(H5Pcreate(H5P_FILE_CREATE), "make a file property list"));
    // Tracking and indexing link creation order in the file-creation list applies to the root
    // group. createGroup does the same for each group it makes.
    checkStatus(H5Pset_link_creation_order(create.id(), H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED),
                "track the creation order");
    // H5F_ACC_TRUNC replaces an existing file of that name.
    return File(check(H5Fcreate(fileName.c_str(), H5F_ACC_TRUNC, create.id(), H5P_DEFAULT),
                      "create the file \"" + fileName.string() + "\""));
}

// Each group is created with creation order tracked and indexed, and it gets an NX_class attribute
// naming its NeXus class.
Group createGroup(hid_t parent, const std::string& name, std::string_view nxClass) {
    PropertyList create(check(H5Pcreate(H5P_GROUP_CREATE), "make a group property list"));
    checkStatus(H5Pset_link_creation_order(create.id(), H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED),
                "track the creation order");
    Group group(check(H5Gcreate2(parent, name.c_str(), H5P_DEFAULT, create.id(), H5P_DEFAULT),
                      "create group " + quoted(name)));
    setAttribute(group.id(), "NX_class", nxClass);
    return group;
}

void setAttribute(hid_t object, const std::string& name, std::string_view value) {
    // Copied into a std::string so that the text handed to the library ends in a NUL, which a
    // string_view need not.
    const std::string text(value);
    const char* p = text.c_str();
    Datatype type = utf8Type(true);
    Dataspace space = scalarSpace();
    // A variable-length string is written from a pointer to its character pointer, hence `&p`.
    writeAttribute(object, name, type.id(), space.id(), &p);
}

void setAttribute(hid_t object, const std::string& name, const std::vector<std::string>& values) {
    // Stored as a one-dimensional list of variable-length UTF-8 texts, one element per value.
    const std::vector<const char*> p = pointersTo(values);
    Datatype type = utf8Type(true);
    Dataspace space = listSpace(values.size());
    writeAttribute(object, name, type.id(), space.id(), p.data());
}

void setAttribute(hid_t object, const std::string& name, double value) {
    Dataspace space = scalarSpace();
    writeAttribute(object, name, H5T_NATIVE_DOUBLE, space.id(), &value);
}

void setAttribute(hid_t object, const std::string& name, long long value) {
    // Converted to std::int64_t so that the value's size matches H5T_NATIVE_INT64 on every
    // platform.
    const std::int64_t v = value;
    Dataspace space = scalarSpace();
    writeAttribute(object, name, H5T_NATIVE_INT64, space.id(), &v);
}

void setAttribute(hid_t object, const std::string& name, const std::vector<long long>& values) {
    // Each element is converted to 64 bits for the same reason as the scalar form.
    const std::vector<std::int64_t> v(values.begin(), values.end());
    Dataspace space = listSpace(v.size());
    writeAttribute(object, name, H5T_NATIVE_INT64, space.id(), v.data());
}

// Writes a scalar dataset of one variable-length UTF-8 text. The dataset handle is closed on
// return, unlike writeReal's.
void writeString(hid_t parent, const std::string& name, std::string_view value) {
    const std::string text(value);
    const char* p = text.c_str();
    Datatype type = utf8Type(true);
    Dataspace space = scalarSpace();
    Dataset set(check(H5Dcreate2(parent, name.c_str(), type.id(), space.id(), H5P_DEFAULT, H5P_DEFAULT,
                                 H5P_DEFAULT),
                      "create " + quoted(name)));
    checkStatus(H5Dwrite(set.id(), type.id(), H5S_ALL, H5S_ALL, H5P_DEFAULT, &p), "write " + quoted(name));
}

void writeStrings(hid_t parent, const std::string& name, const std::vector<std::string>& values) {
    const std::vector<const char*> p = pointersTo(values);
    Datatype type = utf8Type(true);
    Dataspace space = listSpace(values.size());
    Dataset set(check(H5Dcreate2(parent, name.c_str(), type.id(), space.id(), H5P_DEFAULT, H5P_DEFAULT,
                                 H5P_DEFAULT),
                      "create " + quoted(name)));
    // An empty list creates the dataset but writes nothing, since there is no element to write.
    if (!values.empty())
        checkStatus(H5Dwrite(set.id(), type.id(), H5S_ALL, H5S_ALL, H5P_DEFAULT, p.data()),
                    "write " + quoted(name));
}

// The dataset is returned open so the caller can add attributes. A "units" attribute is added only
// when `units` is non-empty.
Dataset writeReal(hid_t parent, const std::string& name, double value, std::string_view units) {
    Dataspace space = scalarSpace();
    Dataset set(check(H5Dcreate2(parent, name.c_str(), H5T_NATIVE_DOUBLE, space.id(), H5P_DEFAULT,
                                 H5P_DEFAULT, H5P_DEFAULT),
                      "create " + quoted(name)));
    checkStatus(H5Dwrite(set.id(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, &value),
                "write " + quoted(name));
    if (!units.empty())
        setAttribute(set.id(), "units", units);
    return set;
}

Dataset writeInteger(hid_t parent, const std::string& name, long long value) {
    const std::int64_t v = value;
    Dataspace space = scalarSpace();
    Dataset set(check(H5Dcreate2(parent, name.c_str(), H5T_NATIVE_INT64, space.id(), H5P_DEFAULT,
                                 H5P_DEFAULT, H5P_DEFAULT),
                      "create " + quoted(name)));
    checkStatus(H5Dwrite(set.id(), H5T_NATIVE_INT64, H5S_ALL, H5S_ALL, H5P_DEFAULT, &v),
                "write " + quoted(name));
    return set;
}

// Creates the dataset without writing to it. Callers such as writeBlock then fill it block by
// block.
Dataset createArray(hid_t parent, const std::string& name, hid_t type, const std::vector<hsize_t>& dims,
                    const Storage& storage) {
    Dataspace space = simpleSpace(dims);
    PropertyList create(check(H5Pcreate(H5P_DATASET_CREATE), "make a dataset property list"));
    bool empty = false;
    for (hsize_t d : dims)
        empty = empty || d == 0;
    // Compression is applied only when a level is given and `storage.chunk` has one entry per
    // dimension; otherwise the array is stored uncompressed and contiguous.
    if (storage.gzipLevel > 0 && !empty && storage.chunk.size() == dims.size()) {
        std::vector<hsize_t> chunk(dims.size());
        for (std::size_t i = 0; i < dims.size(); ++i)
            chunk[i] = std::clamp<hsize_t>(storage.chunk[i], 1, dims[i]);
        checkStatus(H5Pset_chunk(create.id(), int(chunk.size()), chunk.data()), "chunk " + quoted(name));
        checkStatus(H5Pset_deflate(create.id(), unsigned(storage.gzipLevel)), "compress " + quoted(name));
    }
    return Dataset(check(H5Dcreate2(parent, name.c_str(), type, space.id(), H5P_DEFAULT, create.id(),
                                    H5P_DEFAULT),
                         "create " + quoted(name)));
}

Dataset writeArray(hid_t parent, const std::string& name, hid_t type, const std::vector<hsize_t>& dims,
                   const void* data, const Storage& storage) {
    // `data` must hold the product of `dims` elements of `type`.
    Dataset set = createArray(parent, name, type, dims, storage);
    bool empty = false;
    for (hsize_t d : dims)
        empty = empty || d == 0;
    // The write is skipped for an empty array, so `data` may then be null.
    if (!empty)
        checkStatus(H5Dwrite(set.id(), type, H5S_ALL, H5S_ALL, H5P_DEFAULT, data), "write " + quoted(name));
    return set;
}

Dataset writeBytes(hid_t parent, const std::string& name, std::string_view bytes, const Storage& storage) {
    Storage chunked = storage;
    // Chunks of 1 MiB are clamped to the byte count by createArray, and they take effect only when
    // storage.gzipLevel > 0.
    chunked.chunk = {hsize_t(1) << 20};
    return writeArray(parent, name, H5T_NATIVE_UCHAR, {hsize_t(bytes.size())}, bytes.data(), chunked);
}

Dataset writeReals(hid_t parent, const std::string& name, std::span<const double> values,
                   std::string_view units) {
    Dataset set = writeArray(parent, name, H5T_NATIVE_DOUBLE, {hsize_t(values.size())}, values.data());
    if (!units.empty())
        setAttribute(set.id(), "units", units);
    return set;
}

void writeBlock(hid_t dataset, hid_t type, const std::vector<hsize_t>& offset,
                const std::vector<hsize_t>& count, const void* data) {
    // Writes `count` elements from `data`, laid out contiguously, into the block that starts at
    // `offset` in an existing dataset.
    const BlockSpaces spaces(dataset, offset, count);
    checkStatus(H5Dwrite(dataset, type, spaces.memory.id(), spaces.file.id(), H5P_DEFAULT, data),
                "write a block of an array");
}

// --- reading -----------------------------------------------------------------------------------------

File openFile(const std::filesystem::path& fileName) {
    // Opened read-only with default file access. External links are refused later, when names are
    // resolved through the access lists above.
    const hid_t id = H5Fopen(fileName.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (id < 0)
        throw EOrdexaError("\"" + fileName.filename().string() + "\" is not an HDF5 file this program can read");
    return File(id);
}

namespace {

// Collects member names for memberNames. `max` bounds how many are kept, and `tooMany` records
// that the iteration stopped early.
struct MemberList {
    std::vector<std::string> names;
    std::size_t max = 0;
    bool tooMany = false;
};

// Links of any type other than hard or soft, such as external links, are skipped without being
// counted.
herr_t collectMember(hid_t, const char* name, const H5L_info_t* info, void* data) {
    auto& list = *static_cast<MemberList*>(data);
    if (info->type != H5L_TYPE_HARD && info->type != H5L_TYPE_SOFT)
        return 0;
    if (list.names.size() >= list.max) {
        list.tooMany = true;
        // A positive return value stops H5Literate at once, so a group with many members is not
        // walked to its end.
        return 1;
    }
    // Each name is cut at 4,096 bytes.
    list.names.emplace_back(name, strnlen(name, 4096));
    return 0;
}

} // namespace

// Names are listed in ascending name order, not in creation order. At most maxMembers names are
// returned; one more hard or soft link makes the function throw.
std::vector<std::string> memberNames(hid_t group, std::size_t maxMembers) {
    MemberList list;
    list.max = maxMembers;
    hsize_t index = 0;
    if (H5Literate(group, H5_INDEX_NAME, H5_ITER_INC, &index, collectMember, &list) < 0)
        fail("list the members of a group");
    if (list.tooMany)
        throw EOrdexaError("A group of more than " + std::to_string(maxMembers) +
                           " members is beyond what is accepted");
    return list.names;
}

// Returns H5O_TYPE_UNKNOWN, instead of throwing, for a missing name, an external or user-defined
// link, a soft link that resolves to nothing, or an object whose information cannot be read.
H5O_type_t memberType(hid_t group, const std::string& name) {
    H5L_info_t link;
    if (H5Lexists(group, name.c_str(), linkAccess()) <= 0 ||
        H5Lget_info(group, name.c_str(), &link, linkAccess()) < 0)
        return H5O_TYPE_UNKNOWN;
    if (link.type != H5L_TYPE_HARD && link.type != H5L_TYPE_SOFT)
        return H5O_TYPE_UNKNOWN;
    // A soft link to nowhere does not resolve.
    if (H5Oexists_by_name(group, name.c_str(), linkAccess()) <= 0)
        return H5O_TYPE_UNKNOWN;
    H5O_info_t info;
    if (H5Oget_info_by_name2(group, name.c_str(), &info, H5O_INFO_BASIC, linkAccess()) < 0)
        return H5O_TYPE_UNKNOWN;
    return info.type;
}

// The object's address in the file. Two links to the same object give the same address;
// HADDR_UNDEF is returned when the name does not resolve.
haddr_t memberAddress(hid_t group, const std::string& name) {
    H5O_info_t info;
    if (H5Oget_info_by_name2(group, name.c_str(), &info, H5O_INFO_BASIC, linkAccess()) < 0)
        return HADDR_UNDEF;
    return info.addr;
}

Group openGroup(hid_t parent, const std::string& name) {
    // Resolved with the access list that refuses external links, so a link into another file fails
    // and throws.
    return Group(check(H5Gopen2(parent, name.c_str(), groupAccess()), "open group " + quoted(name)));
}

Dataset openDataset(hid_t parent, const std::string& name) {
    return Dataset(check(H5Dopen2(parent, name.c_str(), datasetAccess()), "open " + quoted(name)));
}

// Returns nothing when the attribute is missing or is not a string. Otherwise it returns the first
// text, with trailing blanks removed from a fixed-length one; an empty attribute gives "".
std::optional<std::string> stringAttribute(hid_t object, const std::string& name, const Limits& limits) {
    if (H5Aexists(object, name.c_str()) <= 0)
        return std::nullopt;
    Attribute attr(check(H5Aopen(object, name.c_str(), H5P_DEFAULT), "open attribute " + quoted(name)));
    Datatype type(check(H5Aget_type(attr.id()), "read the type of attribute " + quoted(name)));
    if (H5Tget_class(type.id()) != H5T_STRING)
        return std::nullopt;
    Dataspace space(check(H5Aget_space(attr.id()), "read the extent of attribute " + quoted(name)));
    return named(attributeOf(object, name), [&] {
        return firstString(type.id(), space.id(), limits,
                           [&](hid_t memType, void* buffer) { return H5Aread(attr.id(), memType, buffer) >= 0; });
    });
}

// Integer and float values are converted to double by the read. Only the first element is
// returned; a missing, non-numeric or empty attribute, or a failed read, gives nothing instead of
// an error.
std::optional<double> realAttribute(hid_t object, const std::string& name) {
    if (H5Aexists(object, name.c_str()) <= 0)
        return std::nullopt;
    Attribute attr(check(H5Aopen(object, name.c_str(), H5P_DEFAULT), "open attribute " + quoted(name)));
    Datatype type(check(H5Aget_type(attr.id()), "read the type of attribute " + quoted(name)));
    const H5T_class_t cls = H5Tget_class(type.id());
    if (cls != H5T_INTEGER && cls != H5T_FLOAT)
        return std::nullopt;
    Dataspace space(check(H5Aget_space(attr.id()), "read the extent of attribute " + quoted(name)));
    // Fixed bounds on element count and rank are used here in place of any caller's limits.
    const std::size_t count = checkedCount(space.id(), Limits{0, 1 << 16, 2}, nullptr);
    if (count == 0)
        return std::nullopt;
    std::vector<double> values(count);
    if (H5Aread(attr.id(), H5T_NATIVE_DOUBLE, values.data()) < 0)
        return std::nullopt;
    return values[0];
}

namespace {

// Returns every text of a string attribute, and an empty list when the attribute is missing or not
// a string.
std::vector<std::string> stringList(hid_t object, const std::string& name, const Limits& limits) {
    std::vector<std::string> out;
    if (H5Aexists(object, name.c_str()) <= 0)
        return out;
    Attribute attr(check(H5Aopen(object, name.c_str(), H5P_DEFAULT), "open attribute " + quoted(name)));
    Datatype type(check(H5Aget_type(attr.id()), "read the type of attribute " + quoted(name)));
    const std::optional<StoredString> s = storedString(type.id(), limits);
    if (!s)
        return out;
    Dataspace space(check(H5Aget_space(attr.id()), "read the extent of attribute " + quoted(name)));
    // The count is bounded with the caller's text length but with fixed bounds on element count
    // and rank.
    const std::size_t count = checkedCount(space.id(), Limits{limits.stringBytes, 64, 1}, nullptr);
    if (count == 0)
        return out;
    if (s->variable) {
        std::vector<char*> strings(count, nullptr);
        Datatype memType = utf8Type(true);
        const bool ok = H5Aread(attr.id(), memType.id(), strings.data()) >= 0;
        if (ok)
            for (char* p : strings)
                out.emplace_back(p ? std::string(p, strnlen(p, limits.stringBytes)) : std::string());
        Dataspace memSpace = listSpace(count);
        // The strings are freed only after a successful read. The failure is raised only after
        // that, so a failed read frees nothing and throws.
        if (ok)
            H5Dvlen_reclaim(memType.id(), memSpace.id(), H5P_DEFAULT, strings.data());
        if (!ok)
            fail("read attribute " + quoted(name));
        return out;
    }
    std::vector<char> bytes(count * s->size + 1, '\0');
    Datatype memType = utf8Type(false, s->size);
    if (H5Aread(attr.id(), memType.id(), bytes.data()) < 0)
        fail("read attribute " + quoted(name));
    for (std::size_t i = 0; i < count; ++i) {
        // Each fixed-length text sits in its own slot of s->size bytes and ends at its first NUL
        // or at the end of the slot.
        std::string v(bytes.data() + i * s->size, strnlen(bytes.data() + i * s->size, s->size));
        while (!v.empty() && v.back() == ' ')
            v.pop_back();
        out.push_back(std::move(v));
    }
    return out;
}

} // namespace

// Errors name the attribute and the object that holds it.
std::vector<std::string> stringListAttribute(hid_t object, const std::string& name, const Limits& limits) {
    return named(attributeOf(object, name), [&] { return stringList(object, name, limits); });
}

// Returns nothing for a non-string dataset. Otherwise the count and stored size are checked before
// firstString reads the first text.
std::optional<std::string> readString(hid_t dataset, const Limits& limits) {
    Datatype type(check(H5Dget_type(dataset), "read the type of a dataset"));
    if (H5Tget_class(type.id()) != H5T_STRING)
        return std::nullopt;
    Dataspace space(check(H5Dget_space(dataset), "read the extent of " + pathOf(dataset)));
    return named(pathOf(dataset), [&] {
        checkStoredHere(dataset, checkedCount(space.id(), Limits{limits.stringBytes, 1 << 20, 1}, nullptr));
        return firstString(type.id(), space.id(), limits, [&](hid_t memType, void* buffer) {
            return H5Dread(dataset, memType, H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer) >= 0;
        });
    });
}

// Runs all of datasetCount's checks and returns only the extent, so an array beyond the limits
// throws here before anything is read.
std::vector<hsize_t> extent(hid_t dataset, const Limits& limits) {
    std::vector<hsize_t> dims;
    datasetCount(dataset, limits, &dims);
    return dims;
}

// Integers and floats count as numeric; strings, compounds and other classes do not.
bool isNumeric(hid_t dataset) {
    Datatype type(check(H5Dget_type(dataset), "read the type of a dataset"));
    const H5T_class_t cls = H5Tget_class(type.id());
    return cls == H5T_INTEGER || cls == H5T_FLOAT;
}

// Fills `dims` with the extent and returns the values converted to double in row-major order. A
// dataset with zero elements gives an empty vector and no read.
std::vector<double> readReals(hid_t dataset, std::vector<hsize_t>& dims, const Limits& limits) {
    if (!isNumeric(dataset))
        throw EOrdexaError(pathOf(dataset) + " holds no numbers");
    const std::size_t count = datasetCount(dataset, limits, &dims);
    std::vector<double> values(count);
    if (count > 0 && H5Dread(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0)
        fail("read " + pathOf(dataset));
    return values;
}

void readBlock(hid_t dataset, hid_t memoryType, const std::vector<hsize_t>& offset,
               const std::vector<hsize_t>& count, void* out) {
    // `out` must hold the product of `count` elements of `memoryType`.
    const BlockSpaces spaces(dataset, offset, count);
    checkStatus(H5Dread(dataset, memoryType, spaces.memory.id(), spaces.file.id(), H5P_DEFAULT, out),
                "read a block of an array");
}

// Only datasets of 1-byte integers are accepted. Their length is bounded by limits.stringBytes and
// their rank by 1, so a stored byte blob is treated like a text.
std::string readBytes(hid_t dataset, const Limits& limits) {
    Datatype type(check(H5Dget_type(dataset), "read the type of a dataset"));
    if (H5Tget_class(type.id()) != H5T_INTEGER || H5Tget_size(type.id()) != 1)
        throw EOrdexaError(pathOf(dataset) + " should hold bytes but holds something else");
    Limits bytes = limits;
    bytes.elements = limits.stringBytes;
    bytes.rank = 1;
    const std::size_t count = datasetCount(dataset, bytes, nullptr);
    std::string out(count, '\0');
    if (count > 0 && H5Dread(dataset, H5T_NATIVE_UCHAR, H5S_ALL, H5S_ALL, H5P_DEFAULT, out.data()) < 0)
        fail("read " + pathOf(dataset));
    return out;
}

void readRealBlock(hid_t dataset, const std::vector<hsize_t>& offset, const std::vector<hsize_t>& count,
                   double* out) {
    // Values are converted to double by the read; `out` must hold the product of `count` doubles.
    readBlock(dataset, H5T_NATIVE_DOUBLE, offset, count, out);
}

} // namespace ordexa::hdf5
