/*
 * Sets the icon number that a new cluster item starts with.
 */
#include "data/ClusterItem.h"

namespace ordexa {

TClusterItem::TClusterItem() {
    icon = 11;
}

} // namespace ordexa
