#include "data/RegionInstruments.h"

#include <atomic>

#include "support/Config.h"

namespace ordexa {

int TNullRegionAnalyzer::getChannelCount() const {
    return getDefault("Analyzer", "LastChannelCount", 9);
}

namespace {

TNullRegionAnalyzer nullAnalyzer;
TNullRegionMonochromator nullMonochromator;
IRegionAnalyzer* installedAnalyzer = nullptr;
IRegionMonochromator* installedMonochromator = nullptr;
// The worker installs and removes its lock while the GUI thread may look at it.
std::atomic<TSimpleLock*> installedLock{nullptr};

} // namespace

IRegionAnalyzer& regionAnalyzer() {
    return installedAnalyzer ? *installedAnalyzer : nullAnalyzer;
}
void setRegionAnalyzer(IRegionAnalyzer* analyzer) {
    installedAnalyzer = analyzer;
}
IRegionMonochromator& regionMonochromator() {
    return installedMonochromator ? *installedMonochromator : nullMonochromator;
}
void setRegionMonochromator(IRegionMonochromator* monochromator) {
    installedMonochromator = monochromator;
}
TSimpleLock* regionAcqLock() {
    return installedLock.load();
}
void setRegionAcqLock(TSimpleLock* lock) {
    installedLock.store(lock);
}

} // namespace ordexa
