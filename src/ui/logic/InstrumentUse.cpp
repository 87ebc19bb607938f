#include "ui/logic/InstrumentUse.h"

#include "data/XPD.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"

namespace ordexa {

namespace {

void collect(const TExperimentItem& item, InstrumentUse& use) {
    switch (item.kind()) {
    case ItemKind::Region:
        if (static_cast<const TXPSRegion&>(item).UseMono)
            use.monochromator = true;
        break;
    case ItemKind::XPS:
        for (const auto& region : static_cast<const TXPS&>(item).Regions)
            if (region)
                collect(*region, use);
        break;
    case ItemKind::XPD:
        switch (static_cast<const TXPD&>(item).typ) {
        case rtAcq:
            use.manipulator = true;
            break;
        case rtCIS:
        case rtMC:
        case rtMC1D:
            use.monochromator = true;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    for (const auto& child : item.children()) {
        if (!child)
            break;
        collect(*child, use);
    }
}

} // namespace

InstrumentUse instrumentsMovedBy(const TExperimentItem& task) {
    InstrumentUse use;
    collect(task, use);
    return use;
}

} // namespace ordexa
