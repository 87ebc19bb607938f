#pragma once
// The instruments' far ends as the tests run them: the two motor controllers on a serial line (a
// pseudo terminal), the motor-control program (a Unix socket) and the monochromator program (TCP),
// each answering from its own little model of the device.
#include "PtyPeer.h"
#include "SocketPeer.h"
#include "acquisition/LocalSocket.h"
#include "support/NumberText.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ordexa::test {

using namespace std::chrono_literals;
using peers::TPiece;

// The two motor controllers at the end of one serial line: address 17 (azimuth) and 16 (polar).
struct ControllerLine {
    std::atomic<int> silentFor{0};   // requests left unanswered first
    std::atomic<int> silentFrom{-1}; // the request (from 0) from which on none is answered
    std::atomic<int> received{0};
    peers::TPtyPeer peer{[this](const std::string& request) -> std::vector<TPiece> {
        const int number = received++;
        if (silentFor > 0) {
            --silentFor;
            return {};
        }
        if (silentFrom >= 0 && number >= silentFrom)
            return {};
        return {{5ms, "#" + request.substr(1, 2) + " 134 OK\r\n"}};
    }};
};

// The motor program: moves answer the reached angle (1/1000 degree off unless told otherwise), reads
// answer the position it holds.
struct MotorProgram {
    std::atomic<long long> pol{45000}, az{-1000};
    std::atomic<bool> silent{false};
    std::atomic<int> offBy{0};
    std::vector<TPiece> answer(const std::string& request) {
        if (silent)
            return {};
        long long message = 0, wParam = 0, lParam = 0;
        if (!parseLocalMessage(request.substr(0, request.size() - 1), message, wParam, lParam))
            return {{0ms, "garbage\n"}};
        const bool polar = (wParam & 0xFFFF) == 1;
        if (message == 32771)
            (polar ? pol : az) = lParam + offBy;
        return {{2ms, std::to_string(polar ? pol.load() : az.load()) + "\n"}};
    }
};

inline std::string chomp(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// A monochromator program: it moves at once, answers the usual readings, and lets a test override
// any command's answer.
struct MonoProgram {
    double energy = 400, pm = 1000, pg = 2000, cff = 2.25;
    std::map<std::string, std::function<std::vector<TPiece>()>> overrides;
    std::mutex mutex;

    // The peer thread may still be answering an earlier, abandoned request.
    void set(const std::string& name, std::function<std::vector<TPiece>()> reply) {
        std::lock_guard lock(mutex);
        overrides[name] = std::move(reply);
    }

    std::vector<TPiece> answer(const std::string& request) {
        std::lock_guard lock(mutex);
        const std::string line = chomp(request);
        const std::string name = line.substr(0, line.find(' '));
        if (auto it = overrides.find(name); it != overrides.end())
            return it->second();
        auto number = [](double v) { return formatGeneral(v, 12); };
        if (name == "getEnergy")
            return {{0ms, "energy: " + number(energy) + " eV\r\n"}};
        if (name == "getCff")
            return {{0ms, "cff: " + number(cff) + "\r\n"}};
        if (name == "getPM")
            return {{0ms, "pm: " + number(pm) + " st\r\n"}};
        if (name == "getPG")
            return {{0ms, "pg: " + number(pg) + " st\r\n"}};
        if (name == "GetState")
            return {{0ms, "state: ok\r\n"}};
        if (name == "GetMC")
            return {{0ms, "mc: 0.125\r\n"}};
        // The program reads numbers with "." whatever the locale of the test.
        auto value = [&](std::size_t from) { return StrToFloat(line.substr(from)); };
        if (name == "setEnergy")
            energy = value(10);
        else if (name == "setPM")
            pm = value(6);
        else if (name == "setPG")
            pg = value(6);
        return {{0ms, "ok\r\n"}};
    }
};

} // namespace ordexa::test
