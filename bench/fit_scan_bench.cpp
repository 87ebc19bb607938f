// Fitting every point of a diffraction map: 90 x 360 points (32,400 spectra of 200 channels), two
// Voigt peaks with shared widths on a Shirley background, seeded noise, Levenberg-Marquardt from the
// region's model. Timed on one thread and on all of them (the speed-up, and whether both give the same
// bits), and in the same run the same fits of a subset of the spectra by a Python loop of lmfit
// (leastsq) under /usr/bin/python3, timed inside Python around the loop.
//
// lmfit gets the same model: ofs + k S(x) with S the Shirley integral our model builds from each
// spectrum (passed as a column), and two VoigtModel peaks (amplitude = area, sigma = Gaussian FWHM /
// (2 sqrt(2 ln 2)), gamma = Lorentzian FWHM / 2) whose widths the second takes from the first.
//
// Usage: fit_scan_bench [--keep]   (--keep leaves the temporary folder and prints its path)
#include "data/SyntheticScan.h"
#include "data/XPDFitAll.h"
#include "fitting/MultiPeakCurve.h"
#include "support/NumberText.h"

#include "PeerProcess.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ordexa;
namespace fs = std::filesystem;

namespace {

constexpr int kLmfitSpectra = 60;
const double kFwhmToSigma = 1 / (2 * std::sqrt(2 * std::log(2.0)));

struct Times {
    double real = 0, cpu = 0;
};

double processSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

Times timeFit(TXPD& scan, int threads, TScanFitReport& report) {
    TScanFitOptions o;
    o.threads = threads;
    const auto r0 = std::chrono::steady_clock::now();
    const double c0 = processSeconds();
    report = fitScanPoints(scan, o);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count(), processSeconds() - c0};
}

std::vector<std::vector<double>> coefsOf(const TXPD& scan) {
    std::vector<std::vector<double>> all;
    for (int p = 0; p < scan.getWaveCount(); ++p)
        for (int a = 0; a < scan.getWaveCount(p); ++a)
            all.push_back(scan.getWaveByIndex(a, p, 0)->fitCoefs);
    return all;
}

bool sameBits(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].size() != b[i].size() ||
            (!a[i].empty() && std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(double)) != 0))
            return false;
    return true;
}

// The lmfit loop over `picked` spectra; its time per spectrum and every chi2, or a note why not.
struct Peer {
    bool ran = false;
    double perSpectrum = NAN, cpuPerSpectrum = NAN;
    std::vector<double> chi2;
    std::string note;
};

Peer runLmfit(TXPD& scan, const std::vector<std::pair<int, int>>& picked, const fs::path& dir) {
    Peer r;
    const char* python = "/usr/bin/python3";
    int status = 0;
    capture(std::string(python) + " -c 'import lmfit' 2>/dev/null", status);
    if (::access(python, X_OK) != 0 || status != 0) {
        r.note = "peer not installed: lmfit under /usr/bin/python3 (apt-get install python3-lmfit)";
        return r;
    }
    // Each spectrum inside its fit range with the Shirley integral of our model at k = 1, ofs = 0.
    std::string data;
    TMultiPeakCurve& model = scan.getRegion(0)->fitcurve;
    TCurve& shirley = *model.getPeak(0);
    const std::vector<double> shirleyCoefs = shirley.coefs;
    for (std::size_t s = 0; s < picked.size(); ++s) {
        const auto range = scan.getWaveByIndex(picked[s].second, picked[s].first, 0)->getRangeWave();
        model.update(range.get(), -1);
        shirley.coefs[0] = 0;
        shirley.coefs[1] = 1;
        for (int i = 0; i < range->N(); ++i) {
            data += formatInt(long(s)) + " " + formatGeneral(range->X[std::size_t(i)], 17) + " " +
                    formatGeneral(range->Y[std::size_t(i)], 17) + " " + formatGeneral(shirley.getYbyIndex(i), 17) +
                    "\n";
        }
        shirley.coefs = shirleyCoefs;
    }
    writeFile(dir / "spectra.txt", data);

    // The start and the limits of the region's model: ofs1 amp1 pos2 amp2 lwid2 gwid2 pos3 amp3.
    auto v = [&](int g) { return formatGeneral(*model.getCoef(g), 17); };
    const std::string script =
        "import sys, time\nimport numpy as np\nfrom lmfit import Model\nfrom lmfit.models import VoigtModel\n"
        "d = np.loadtxt(sys.argv[1])\n"
        "def bck(x, s, ofs, k):\n    return ofs + k * s\n"
        "model = Model(bck, independent_vars=['x', 's']) + VoigtModel(prefix='a_') + VoigtModel(prefix='b_')\n"
        "spectra = [d[d[:, 0] == i] for i in range(int(d[-1, 0]) + 1)]\n"
        "chi2 = []\n"
        "t0 = time.perf_counter()\n"
        "c0 = time.process_time()\n"
        "for sp in spectra:\n"
        "    x, y, s = sp[:, 1], sp[:, 2], sp[:, 3]\n"
        "    p = model.make_params()\n"
        "    p['ofs'].set(value=" + v(0) + ")\n"
        "    p['k'].set(value=" + v(1) + ", min=0)\n"
        "    p['a_center'].set(value=" + v(2) + ", min=80, max=88)\n"
        "    p['a_amplitude'].set(value=" + v(3) + ", min=0)\n"
        "    p['a_gamma'].set(value=" + formatGeneral(*model.getCoef(4) / 2, 17) + ", min=0, max=2.5, vary=True, expr='')\n"
        "    p['a_sigma'].set(value=" + formatGeneral(*model.getCoef(5) * kFwhmToSigma, 17) +
        ", min=" + formatGeneral(0.001 * kFwhmToSigma, 17) + ", max=" + formatGeneral(5 * kFwhmToSigma, 17) + ")\n"
        "    p['b_center'].set(value=" + v(6) + ", min=84, max=92)\n"
        "    p['b_amplitude'].set(value=" + v(7) + ", min=0)\n"
        "    p['b_gamma'].set(expr='a_gamma')\n"
        "    p['b_sigma'].set(expr='a_sigma')\n"
        "    chi2.append(model.fit(y, p, x=x, s=s).chisqr)\n"
        "t1 = time.perf_counter()\n"
        "c1 = time.process_time()\n"
        "print('time %.9g' % (t1 - t0))\n"
        "print('cpu %.9g' % (c1 - c0))\n"
        "for i, c in enumerate(chi2):\n    print('chi2_%d %.17g' % (i, c))\n";
    writeFile(dir / "lmfit_loop.py", script);
    const std::string out = capture(std::string(python) + " " + quoted(dir / "lmfit_loop.py") + " " +
                                        quoted(dir / "spectra.txt") + " 2>&1",
                                    status);
    double seconds = 0, cpu = NAN;
    if (status != 0 || !valueAfter(out, "time", seconds) || !valueAfter(out, "cpu", cpu)) {
        r.note = "peer failed: " + out.substr(0, 400);
        return r;
    }
    for (std::size_t s = 0; s < picked.size(); ++s) {
        double c = NAN;
        valueAfter(out, "chi2_" + std::to_string(s), c);
        r.chi2.push_back(c);
    }
    r.perSpectrum = seconds / double(picked.size());
    r.cpuPerSpectrum = cpu / double(picked.size());
    r.ran = true;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    const bool keep = argc > 1 && std::string(argv[1]) == "--keep";
    std::string pattern = (fs::temp_directory_path() / "ordexa-fit-scan-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;

    test::SyntheticScan shape;
    shape.rows = 90;
    shape.points = 360;
    shape.channels = 200;
    std::printf("building the %d x %d scan of %d-channel spectra ...\n", shape.rows, shape.points, shape.channels);
    std::fflush(stdout);
    auto scan = shape.make();
    const double n = double(shape.rows) * shape.points;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));

    // Real times mean something only on a quiet machine; the load says how quiet it was.
    double load[1] = {0};
    ::getloadavg(load, 1);
    std::printf("load average before the fits: %.2f\n", load[0]);
    TScanFitReport one, all;
    const Times t1 = timeFit(*scan, 1, one);
    const auto coefs1 = coefsOf(*scan);
    const Times tn = timeFit(*scan, cores, all);
    const bool same = sameBits(coefs1, coefsOf(*scan));

    const double ms1 = 1e3 * t1.real / n, msN = 1e3 * tn.real / n;
    const double speedup = t1.real / tn.real;
    std::printf("points: %.0f, failed: %d (1 thread), %d (%d threads); same bits: %s\n", n, one.failed, all.failed,
                cores, same ? "yes" : "NO");
    std::printf("1 thread: %.3f ms per spectrum real, %.3f ms processor (target <= 1 ms per spectrum per core)\n",
                ms1, 1e3 * t1.cpu / n);
    std::printf("%d threads: %.3f ms per spectrum real, %.3f ms per spectrum per core, %.3f ms processor; speed-up "
                "%.2f = %.2f x cores (target >= 0.9)\n",
                cores, msN, msN * cores, 1e3 * tn.cpu / n, speedup, speedup / cores);

    std::vector<std::pair<int, int>> picked;
    for (int s = 0; s < kLmfitSpectra; ++s) {
        const int index = s * int(n) / kLmfitSpectra + (37 * s) % 100;
        picked.emplace_back(index / shape.points, index % shape.points);
    }
    const Peer lmfit = runLmfit(*scan, picked, dir);
    if (lmfit.ran) {
        std::vector<double> ratios;
        for (std::size_t s = 0; s < picked.size(); ++s) {
            const auto& p = one.points[std::size_t(picked[s].first * shape.points + picked[s].second)];
            ratios.push_back(p.chi2 / lmfit.chi2[s]);
        }
        std::sort(ratios.begin(), ratios.end());
        const double cpu1 = 1e3 * t1.cpu / n;
        std::printf("lmfit: %.3f ms per spectrum real, %.3f ms processor, over %zu spectra; ours (1 thread) / lmfit "
                    "per spectrum: real %.4f = 1/%.0f, processor %.4f = 1/%.0f (target <= 1/20)\n",
                    1e3 * lmfit.perSpectrum, 1e3 * lmfit.cpuPerSpectrum, picked.size(), ms1 / (1e3 * lmfit.perSpectrum),
                    1e3 * lmfit.perSpectrum / ms1, cpu1 / (1e3 * lmfit.cpuPerSpectrum),
                    1e3 * lmfit.cpuPerSpectrum / cpu1);
        std::printf("chi2 ours / lmfit on those spectra: median %.6f, range %.6f .. %.6f\n", ratios[ratios.size() / 2],
                    ratios.front(), ratios.back());
    } else {
        std::printf("lmfit: %s\n", lmfit.note.c_str());
    }

    if (keep) {
        std::printf("kept %s\n", dir.c_str());
    } else {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return 0;
}
