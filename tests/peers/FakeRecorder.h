#pragma once
// What the fake vendor libraries share: a log of the calls made to them and failures on command.
// Each fake library is its own module, so each has its own copy of this state.
#include <charconv>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace fake {

class Recorder {
public:
    void reset() {
        calls_.clear();
        counts_.clear();
        failures_.clear();
        joined_.clear();
    }
    // Records the call and returns true when this call must fail.
    bool call(const std::string& name, const std::string& arguments = {}) {
        calls_.push_back(arguments.empty() ? name : name + " " + arguments);
        const int n = ++counts_[name];
        const auto it = failures_.find(name);
        if (it == failures_.end())
            return false;
        const auto [first, times] = it->second;
        return n >= first && (times < 0 || n < first + times);
    }
    // Calls number first .. first + times - 1 of `name` (counted from 1) fail; times < 0: all from first.
    void failAt(const std::string& name, int first, int times) { failures_[name] = {first, times}; }
    const char* calls() {
        joined_.clear();
        for (const auto& line : calls_)
            joined_ += line + "\n";
        return joined_.c_str();
    }
    int count(const std::string& name) const {
        const auto it = counts_.find(name);
        return it == counts_.end() ? 0 : it->second;
    }

private:
    std::vector<std::string> calls_;
    std::map<std::string, int> counts_;
    std::map<std::string, std::pair<int, int>> failures_;
    std::string joined_;
};

inline std::string num(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

template <class T>
requires std::is_integral_v<T> std::string num(T value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

inline std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

inline long long toInt(const std::string& text, long long fallback = 0) {
    long long value = fallback;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace fake
