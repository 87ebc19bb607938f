// EDAC cluster files: the atoms read, and where reading stops.
#include "formats/Cluster.h"

#include <gtest/gtest.h>

#include "data/ClusterItem.h"

namespace ordexa {
namespace {

// The header line is passed over. The Fe line has four fields, so reading stops there and the Ni
// line after it is never read. The second call stops at "1.5", which is not a whole number for the
// type field, and leaves no atoms, so the earlier ones are cleared.
TEST(Cluster, ReadingStopsAtTheFirstBadLine) {
    TClusterItem cluster;
    loadClusterFromLines(cluster,
                         {"header line 1 2 3", "Cu 29 0 0 0", "O\t8\t1.5\t-2\t3e-1", "Fe 26 1 2", "Ni 28 4 5 6"});
    ASSERT_EQ(cluster.atoms.size(), 2u);
    EXPECT_EQ(cluster.atoms[1].type, 8);
    EXPECT_DOUBLE_EQ(cluster.atoms[1].x, 1.5);
    EXPECT_DOUBLE_EQ(cluster.atoms[1].y, -2);
    EXPECT_DOUBLE_EQ(cluster.atoms[1].z, 0.3);
    loadClusterFromLines(cluster, {"h", "X 1.5 0 0 0"});
    EXPECT_TRUE(cluster.atoms.empty());
}

} // namespace
} // namespace ordexa
