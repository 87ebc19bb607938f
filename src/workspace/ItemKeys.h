#pragma once
// Settings given as KEY=VALUE (the batch tool's --set) applied to a new item by its own section
// reader: the lines of those keys in the item's text section are replaced and the section is read
// back into a fresh item, so that a value means exactly what it means in a document.
//
// EOrdexaError for a key the section does not have (or one that only the program sets), a value of
// more than one line, or a value the reader refuses.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ordexa {

class TXPD;
class TXPSRegion;

using TKeyValues = std::vector<std::pair<std::string, std::string>>;

// The keys of the [Region] section (Start, End, Step, Dwell, Sweeps, ...). The keys the region view
// has fields for then go through the fields' rules, in the order given, as if typed there: what a
// field refuses is refused here.
std::unique_ptr<TXPSRegion> regionWithKeys(std::unique_ptr<TXPSRegion> region, const TKeyValues& keys);
// The keys of the [XPD] block's head (azStart, azEnd, azStep, azBS, polStart, polEnd, polStep, polBS,
// frm_N, ...); the kind ("type") and the region count are not keys to set. A grid key also sets the
// set-up parameter that shows it (azStart frm_44, ...), so that an Accept takes the grid given.
std::unique_ptr<TXPD> scanWithKeys(std::unique_ptr<TXPD> scan, const TKeyValues& keys);

// The set-up parameter (frmData index) a key of the scan's set-up names: a grid key (azStart is
// frm_44, ...), prm1..prm9 or frm_N; none for any other key.
std::optional<int> setupParameterOf(const TXPD& scan, const std::string& key);
// Set-up keys typed into the scan's set-up parameters as the set-up view takes them, for
// TWorkspace::commitScanSetup to record. EOrdexaError, and nothing changed, for a key that is no
// set-up key, a value of more than one line, or a scan whose set-up is accepted (frozen until Clear).
void setScanSetupKeys(TXPD& scan, const TKeyValues& keys);

// The keys of the region's [Region] section with their values, in the order and spelling a document
// holds them.
TKeyValues regionKeys(const TXPSRegion& region);

} // namespace ordexa
