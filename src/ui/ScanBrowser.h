#pragma once
// The view of several selected scans: the image browser with one picture per scan, as the scan's
// image view shows it (ScanViews.h, scanPicture), captioned with the scan's title.
#include <functional>
#include <vector>

class QWidget;

namespace ordexa {

class ImageBrowser;
class TXPD;

// A scan that `locked` names (it is being measured), one without regions, or one whose image cannot be
// computed gets an empty cell with its caption.
ImageBrowser* newScanBrowser(const std::vector<TXPD*>& scans, const std::function<bool(const TXPD&)>& locked,
                             QWidget* parent);

} // namespace ordexa
