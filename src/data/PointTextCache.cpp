#include "data/PointTextCache.h"

#include "support/TextLines.h"
#include "waves/Wave.h"

#include <cstring>

namespace ordexa {

namespace {

thread_local TPointTextCache* currentCache = nullptr;

// FNV-1a over 64-bit words: quick enough to run over every spectrum of a large map at every write,
// and any change of a value changes it.
class Hash {
public:
    void add(std::uint64_t word) {
        value_ ^= word;
        value_ *= 0x100000001b3ULL;
    }
    void add(double v) {
        std::uint64_t word;
        std::memcpy(&word, &v, sizeof word);
        add(word);
    }
    void add(const std::vector<double>& values) {
        add(std::uint64_t(values.size()));
        for (double v : values)
            add(v);
    }
    void add(const std::string& text) {
        add(std::uint64_t(text.size()));
        for (unsigned char c : text)
            add(std::uint64_t(c));
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

// Everything the text form of a point spectrum holds.
std::uint64_t hashOf(const TWave& w, bool withX) {
    Hash h;
    h.add(w.x1);
    h.add(w.x2);
    h.add(w.note);
    h.add(w.fitCoefs);
    h.add(w.Y);
    if (withX)
        h.add(w.X);
    return h.value();
}

} // namespace

std::size_t TPointTextCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>()(k.scan);
    for (std::size_t v : {k.pol, k.az, k.region})
        h = h * 1000003u ^ v;
    return h;
}

const std::string& TPointTextCache::text(const TXPD& scan, std::size_t pol, std::size_t az, std::size_t region,
                                         const TWave& wave, bool withX) {
    Entry& entry = entries_[Key{&scan, pol, az, region}];
    const std::uint64_t hash = hashOf(wave, withX);
    if (entry.wave == &wave && entry.hash == hash && entry.withX == withX)
        return entry.text;
    StringList lines;
    wave.saveToStringList(lines, withX, true, true, true);
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    entry.text.clear();
    entry.text.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            entry.text += "\r\n";
        entry.text += lines[i];
    }
    entry.wave = &wave;
    entry.hash = hash;
    entry.withX = withX;
    ++formatted_;
    return entry.text;
}

TPointTextCache::Scope::Scope(TPointTextCache& cache) : previous_(currentCache) {
    currentCache = &cache;
}

TPointTextCache::Scope::~Scope() {
    currentCache = previous_;
}

TPointTextCache* TPointTextCache::current() {
    return currentCache;
}

} // namespace ordexa
