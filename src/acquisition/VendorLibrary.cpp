#include "acquisition/VendorLibrary.h"

#include <dlfcn.h>

#include <utility>

#include "support/AppFolders.h"

namespace ordexa {

TVendorLibrary::TVendorLibrary(TVendorLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)),
      error_(std::move(other.error_)) {}

TVendorLibrary& TVendorLibrary::operator=(TVendorLibrary&& other) noexcept {
    if (this != &other) {
        unload();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool TVendorLibrary::load(const std::filesystem::path& path) {
    unload();
    path_ = path;
    error_.clear();
    if (!path.is_absolute()) {
        error_ = "the path is not absolute";
        return false;
    }
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = ::dlerror();
        error_ = reason ? reason : "unknown error";
        return false;
    }
    return true;
}

void TVendorLibrary::unload() {
    if (handle_) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

void* TVendorLibrary::symbol(const char* name) const {
    if (!handle_)
        return nullptr;
    return ::dlsym(handle_, name);
}

std::filesystem::path vendorLibraryPath(const std::string& setting) {
    const std::filesystem::path path(setting);
    if (path.is_absolute())
        return path.lexically_normal();
    return (ExeDir() / path).lexically_normal();
}

} // namespace ordexa
