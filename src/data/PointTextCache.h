#pragma once
// The text of the point spectra of scans, kept between writes of the same document. A measurement
// writes its document after every point; formatting every number of every spectrum each time would
// cost more the longer the scan runs, while only the new point's spectra have changed. With a cache
// made current for a thread (Scope), the scans' text writer takes each spectrum's text from it and
// formats only the spectra that are new or changed.
//
// A spectrum is known again by its place in the grid, its address and a hash of everything its text
// holds, so a spectrum replaced by another (measured again at the same place) is formatted anew.
//
// While a cache is current the writer puts a spectrum's whole text (its lines joined by CR LF) into
// one element of the line list: only a writer that joins the list with CR LF (the document file
// writers) may run under a Scope. The texts are lent to the list, not copied into it: the writer
// gives them back (reclaim) once the list is written.
#include "support/TextLines.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ordexa {

class TWave;
class TXPD;

class TPointTextCache {
public:
    // The spectrum's lines as TWave::saveToStringList(lines, withX, true, true, true) writes them,
    // joined by CR LF, without a line end after the last.
    const std::string& text(const TXPD& scan, std::size_t pol, std::size_t az, std::size_t region,
                            const TWave& wave, bool withX);

    // The same text, lent to one write instead of copied: the cache has it back from reclaim().
    std::string lend(const TXPD& scan, std::size_t pol, std::size_t az, std::size_t region, const TWave& wave,
                     bool withX);
    // Takes the lent texts back from the list they were written from (in the order lent, moved, not
    // copied). A text that does not come back is formatted anew the next time it is asked for.
    void reclaim(StringList& lines);

    // Spectra formatted since the cache was made (for tests and benchmarks).
    long long formatted() const { return formatted_; }

    // Makes `cache` the current one of this thread for the scope's lifetime.
    class Scope {
    public:
        explicit Scope(TPointTextCache& cache);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TPointTextCache* previous_;
    };
    // The current cache of this thread, or null.
    static TPointTextCache* current();

private:
    struct Key {
        const TXPD* scan;
        std::size_t pol, az, region;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        const TWave* wave = nullptr;
        std::uint64_t hash = 0;
        bool withX = false;
        std::string text;
        const char* lentBytes = nullptr; // while lent: where the text's bytes are
    };
    Entry& current(const TXPD& scan, std::size_t pol, std::size_t az, std::size_t region, const TWave& wave,
                   bool withX);
    std::unordered_map<Key, Entry, KeyHash> entries_; // its elements stay where they are
    std::vector<Entry*> lent_;
    long long formatted_ = 0;
};

} // namespace ordexa
