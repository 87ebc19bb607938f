#pragma once
// How the cluster view draws a cluster: each atom projected onto the chosen cut, the atoms outside
// the depth window left out, the rest drawn from the deepest up (so the atoms nearest the viewer come
// out on top), each shifted by the perspective and paled towards white with its depth, in the colour
// of its type. No toolkit: the view paints what this computes.
#include "data/ClusterItem.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ordexa {

// The view settings as the cluster keeps them (frmData): the two ends of the depth window, the cut
// (0 "XY cut", 1 "XZ cut", 2 "YZ cut"), the atom radius in pixels, the colour offset and the
// perspective shift in percent.
enum ClusterSetting { csDepthA, csDepthB, csDisplay, csRadius, csColorOffset, csPerspective };

// The fourteen colours of the atom types, 0xRRGGBB.
const std::array<std::uint32_t, 14>& clusterColors();

struct ClusterDot {
    double h = 0, v = 0;   // where it is drawn, the shift included
    double depth = 0;
    std::uint32_t rgb = 0; // 0xRRGGBB
};

struct ClusterPicture {
    std::vector<ClusterDot> dots; // in drawing order
    double minDepth = 1e100, maxDepth = -1e100;
    int radius = 0; // pixels of the filled circles
};

// EOrdexaError for an atom whose type and colour offset fall outside the colour table.
ClusterPicture clusterPicture(const std::vector<TClusterAtom>& atoms, const std::array<double, 6>& settings);

// a and b mixed channel by channel, f · a + (1 − f) · b, f clamped to 0..1, truncated.
std::uint32_t mixRgb(std::uint32_t a, std::uint32_t b, double f);

} // namespace ordexa
