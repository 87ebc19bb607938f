#pragma once
// The large document of the benchmarks (about 200 MB of text with the defaults of document_bench:
// 155 regions of 30,000 points with raw counts of 9 channels): a peak on a sloped line with seeded
// noise per region. document_bench loads and saves it; python_bench opens it from Python and with
// ordexa-cli tree.
#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

namespace ordexa::bench {

// `channels` 0 stores no raw counts.
inline std::unique_ptr<TExperimentFile> makeBenchDocument(int regions, int points, int channels) {
    auto doc = std::make_unique<TExperimentFile>();
    doc->Title = "Benchmark sample";
    std::mt19937_64 rng(12345);
    std::normal_distribution<double> noise(0, 1);
    for (int r = 0; r < regions; ++r) {
        auto region = std::make_unique<TXPSRegion>();
        region->Title = "Region " + std::to_string(r);
        region->EStart = 1200;
        region->EStep = -0.01;
        region->EEnd = region->EStart + region->EStep * (points - 1);
        TWave& w = region->DispData;
        w.setLen(points);
        for (int i = 0; i < points; ++i) {
            const double e = region->EStart + region->EStep * i;
            const double peak = 5000 * std::exp(-0.5 * std::pow((e - (1100 + r % 50)) / 0.8, 2));
            w.X[i] = e;
            w.Y[i] = 800 + 0.3 * (1200 - e) + peak + 30 * noise(rng);
        }
        w.setFullRange();
        if (channels == 0) {
            doc->addChild(std::move(region));
            continue;
        }
        auto acq = std::make_unique<TAcqRecord>();
        acq->EHeadStart = 90;
        acq->EStart = 90.5;
        acq->EStep = 0.01;
        acq->EPass = 20;
        acq->dwell = 0.1;
        acq->EExcit = 1486.6;
        acq->WF = 4.5;
        acq->TotalStepCount = std::uint32_t(points);
        acq->StepCount = std::uint32_t(points);
        acq->SweepCount = 1;
        acq->ChannelCount = channels;
        acq->ChannelShifts.assign(channels, 0.0);
        acq->Counts.resize(std::size_t(points) * channels);
        for (std::size_t i = 0; i < acq->Counts.size(); ++i)
            acq->Counts[i] = std::uint32_t(std::max(0.0, w.Y[i / channels] / channels + 5 * noise(rng)));
        region->AcqRec = std::move(acq);
        doc->addChild(std::move(region));
    }
    return doc;
}

} // namespace ordexa::bench
