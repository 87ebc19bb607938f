/*
 * Keeps the two per-thread switches behind the scopes: a flag for writing spectra outside and a
 * pointer to the source for reading them back. Each constructor saves the value it replaces and
 * its destructor restores it, so scopes nest and the innermost one wins until it ends.
 */
#include "data/ScanPointSpectra.h"

namespace ordexa {

namespace {

thread_local bool spectraOutside = false;
thread_local IScanPointSpectra* spectraSource = nullptr;

} // namespace

ScanSpectraOutsideScope::ScanSpectraOutsideScope() : previous_(spectraOutside) {
    spectraOutside = true;
}

ScanSpectraOutsideScope::~ScanSpectraOutsideScope() {
    spectraOutside = previous_;
}

bool ScanSpectraOutsideScope::active() {
    return spectraOutside;
}

ScanSpectraSourceScope::ScanSpectraSourceScope(IScanPointSpectra& source) : previous_(spectraSource) {
    spectraSource = &source;
}

ScanSpectraSourceScope::~ScanSpectraSourceScope() {
    spectraSource = previous_;
}

IScanPointSpectra* ScanSpectraSourceScope::current() {
    return spectraSource;
}

} // namespace ordexa
