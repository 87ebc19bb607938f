#pragma once
// A shared library loaded at run time (vendor libraries, plug-ins). The path must be absolute: the
// library is never searched for in the working folder, and loading it never changes the working
// folder. All symbols are bound at load (a library with unresolved dependencies fails here, not at
// the first call) and stay local to this handle.
#include <filesystem>
#include <string>

namespace ordexa {

class TDynamicLibrary {
public:
    TDynamicLibrary() = default;
    ~TDynamicLibrary() { unload(); }
    TDynamicLibrary(const TDynamicLibrary&) = delete;
    TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;
    TDynamicLibrary(TDynamicLibrary&& other) noexcept;
    TDynamicLibrary& operator=(TDynamicLibrary&& other) noexcept;

    // Loads the library; false with loadError() telling why (a relative path is refused).
    bool load(const std::filesystem::path& path);
    void unload();
    bool loaded() const { return handle_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }
    // The loader's reason for the last failed load.
    const std::string& loadError() const { return error_; }

    // The address of an exported symbol, nullptr when it is missing.
    void* symbol(const char* name) const;
    template <class F> F function(const char* name) const { return reinterpret_cast<F>(symbol(name)); }

private:
    void* handle_ = nullptr;
    std::filesystem::path path_;
    std::string error_;
};

} // namespace ordexa
