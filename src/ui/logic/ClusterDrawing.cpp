/*
 * Turns a cluster's atoms and its six view settings into dots ready to paint. clusterPicture maps
 * each atom to horizontal, vertical and depth by the chosen cut, drops those outside the depth
 * window, sorts the rest by depth, then shifts each one and calls mixRgb to pale its type's colour
 * towards white.
 */
#include "ui/logic/ClusterDrawing.h"

#include "support/Errors.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ordexa {

const std::array<std::uint32_t, 14>& clusterColors() {
    static const std::array<std::uint32_t, 14> colors = {0xFF0000, 0x008000, 0x0000FF, 0xFF00FF, 0x00D0D0,
                                                         0x00D000, 0x800000, 0x000080, 0x808000, 0x800080,
                                                         0xC0C0C0, 0xFFFF00, 0x008080, 0x000000};
    return colors;
}

std::uint32_t mixRgb(std::uint32_t a, std::uint32_t b, double f) {
    f = std::clamp(f, 0.0, 1.0);
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        // Each channel is truncated: mixRgb(0xFF0000, 0xFFFFFF, 0.5) gives red 255 and green and
        // blue 127.
        out |= std::uint32_t(f * ca + (1 - f) * cb) << shift;
    }
    return out;
}

ClusterPicture clusterPicture(const std::vector<TClusterAtom>& atoms, const std::array<double, 6>& settings) {
    struct Kept {
        double h, v, depth;
        int type;
    };
    const int display = int(settings[csDisplay]);
    const double a = settings[csDepthA], b = settings[csDepthB];
    const double low = std::min(a, b), high = std::max(a, b);
    std::vector<Kept> kept;
    kept.reserve(atoms.size());
    ClusterPicture picture;
    for (const TClusterAtom& atom : atoms) {
        Kept k{atom.x, atom.y, atom.z, atom.type};
        // Any display value other than 1 or 2 keeps the XY cut, with z as the depth.
        if (display == 1)
            k = {atom.x, atom.z, atom.y, atom.type};
        else if (display == 2)
            k = {atom.y, atom.z, atom.x, atom.type};
        // Equal ends turn the window off; otherwise both ends count as inside it.
        if (a != b && !(k.depth >= low && k.depth <= high))
            continue;
        picture.minDepth = std::min(picture.minDepth, k.depth);
        picture.maxDepth = std::max(picture.maxDepth, k.depth);
        kept.push_back(k);
    }
    // Stable, so atoms of equal depth keep their input order.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& x, const Kept& y) { return x.depth < y.depth; });
    const double min = picture.minDepth, max = picture.maxDepth;
    const double perspective = settings[csPerspective];
    const long long offset = static_cast<long long>(std::trunc(settings[csColorOffset]));
    picture.radius = int(std::trunc(std::clamp(settings[csRadius], 0.0, 1000.0)));
    picture.dots.reserve(kept.size());
    const auto& colors = clusterColors();
    for (const Kept& k : kept) {
        double shift = 0, f = 1;
        // With a single depth there is no shift and full colour. For depths 0..10 and perspective
        // 10, an atom at 0 moves by 1.0 and gets f = 0.2 / 1.2 ≈ 0.17 (mostly white), while one at
        // 10 stays put with f = 1.
        if (max != min) {
            shift = perspective * 0.01 * (max - k.depth);
            f = ((k.depth - min) / (max - min) + 0.2) / 1.2;
        }
        const long long index = (k.type + offset) % 14;
        // The % of C++ keeps the sign, so a negative type plus offset gives a negative index.
        if (index < 0)
            throw EOrdexaError("Atom type " + std::to_string(k.type) + " with colour offset " + std::to_string(offset) +
                               " has no colour");
        picture.dots.push_back({k.h + shift, k.v + shift, k.depth, mixRgb(colors[std::size_t(index)], 0xFFFFFF, f)});
    }
    return picture;
}

} // namespace ordexa
