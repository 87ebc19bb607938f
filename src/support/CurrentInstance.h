#pragma once
// The one instance of a kind of program-wide state that code reaches without being handed it (the
// settings store, the fit model's environment, the tree's hooks, the file-reader table). The core
// context owns the instances and installs each for its lifetime; while none is installed a
// default-constructed one serves, so a library or a test that starts no context still works.
//
// Installing and removing happen on the thread that owns the context, before and after the threads
// that read the instance exist.
#include <atomic>

namespace ordexa {

template <class T> class CurrentInstance {
public:
    static T& get() { return *slot().load(std::memory_order_acquire); }

    // Installs `instance` for the lifetime of the scope, then puts back the one before it.
    class Scope {
    public:
        explicit Scope(T& instance) : previous_(slot().exchange(&instance, std::memory_order_acq_rel)) {}
        ~Scope() { slot().store(previous_, std::memory_order_release); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        T* previous_;
    };

private:
    static std::atomic<T*>& slot() {
        static T fallback;
        static std::atomic<T*> current{&fallback};
        return current;
    }
};

} // namespace ordexa
