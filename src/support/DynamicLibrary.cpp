/*
 * Owns one dlopen handle at a time. load drops any previous handle before trying the new path, and
 * the destructor and move assignment release it through unload.
 */
#include "support/DynamicLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace ordexa {

TDynamicLibrary::TDynamicLibrary(TDynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)),
      error_(std::move(other.error_)) {}

TDynamicLibrary& TDynamicLibrary::operator=(TDynamicLibrary&& other) noexcept {
    if (this != &other) {
        // The handle held before is closed first; taking over the other's handle without that
        // would leak it.
        unload();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool TDynamicLibrary::load(const std::filesystem::path& path) {
    unload();
    // The path and a cleared error are recorded before any check, so after a failure path() names
    // the file that failed.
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

void TDynamicLibrary::unload() {
    if (handle_) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

void* TDynamicLibrary::symbol(const char* name) const {
    if (!handle_)
        return nullptr;
    return ::dlsym(handle_, name);
}

} // namespace ordexa
