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
    static constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    static std::uint64_t wordOf(double v) {
        std::uint64_t word;
        std::memcpy(&word, &v, sizeof word);
        return word;
    }

public:
    void add(std::uint64_t word) {
        value_ ^= word;
        value_ *= kPrime;
    }
    void add(double v) { add(wordOf(v)); }
    // Four lanes, each its own FNV-1a chain, then folded in: one chain's multiply waits for the
    // previous one, four run side by side. A change of any one value still changes its lane's end.
    void add(const std::vector<double>& values) {
        add(std::uint64_t(values.size()));
        std::uint64_t lanes[4] = {value_, value_ ^ 0x9e3779b97f4a7c15ULL, value_ ^ 0xc2b2ae3d27d4eb4fULL,
                                  value_ ^ 0x165667b19e3779f9ULL};
        const std::size_t n = values.size();
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4)
            for (std::size_t k = 0; k < 4; ++k)
                lanes[k] = (lanes[k] ^ wordOf(values[i + k])) * kPrime;
        value_ = lanes[0];
        for (std::size_t k = 1; k < 4; ++k)
            add(lanes[k]);
        for (; i < n; ++i)
            add(values[i]);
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
    return current(scan, pol, az, region, wave, withX).text;
}

std::string TPointTextCache::lend(const TXPD& scan, std::size_t pol, std::size_t az, std::size_t region,
                                  const TWave& wave, bool withX) {
    Entry& entry = current(scan, pol, az, region, wave, withX);
    // A short text may sit inside the string itself, whose moves then move its bytes too: copied.
    if (entry.text.size() < 64)
        return entry.text;
    std::string text = std::move(entry.text);
    entry.lentBytes = text.data();
    lent_.push_back(&entry);
    return text;
}

void TPointTextCache::reclaim(StringList& lines) {
    std::size_t next = 0;
    for (std::string& line : lines)
        if (next < lent_.size() && line.data() == lent_[next]->lentBytes) {
            lent_[next]->text = std::move(line);
            lent_[next]->lentBytes = nullptr;
            ++next;
        }
    // Not come back (copied rather than moved, or a write broken off): formatted anew next time.
    for (; next < lent_.size(); ++next) {
        lent_[next]->wave = nullptr;
        lent_[next]->text.clear();
        lent_[next]->lentBytes = nullptr;
    }
    lent_.clear();
}

TPointTextCache::Entry& TPointTextCache::current(const TXPD& scan, std::size_t pol, std::size_t az,
                                                 std::size_t region, const TWave& wave, bool withX) {
    Entry& entry = entries_[Key{&scan, pol, az, region}];
    const std::uint64_t hash = hashOf(wave, withX);
    if (entry.wave == &wave && entry.hash == hash && entry.withX == withX && !entry.lentBytes)
        return entry;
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
    entry.lentBytes = nullptr;
    ++formatted_;
    return entry;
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
