#pragma once
// TXPSRegion::updateExcitEnergy for the acquisition worker: the energy the monochromator reached is
// written into the region under the worker's acqLock, which the GUI takes while it draws the region.
namespace ordexa {

class IRegionMonochromator;
class TSimpleLock;
class TXPSRegion;

bool updateExcitEnergy(TXPSRegion& region, IRegionMonochromator& monochromator, TSimpleLock& acqLock);

} // namespace ordexa
