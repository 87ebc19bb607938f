#include "ui/ScanBrowser.h"

#include "data/XPD.h"
#include "support/Errors.h"
#include "ui/ImageBrowser.h"
#include "ui/RgbImageQt.h"
#include "workspace/ScanViews.h"

namespace ordexa {

ImageBrowser* newScanBrowser(const std::vector<TXPD*>& scans, const std::function<bool(const TXPD&)>& locked,
                             QWidget* parent) {
    std::vector<QImage> pictures;
    QStringList captions;
    for (TXPD* scan : scans) {
        QImage picture;
        // The worker writes the spectra of a scan it measures, and Fit All the points it fits (both
        // lock it): such a scan shows no picture rather than one read while it is written.
        if (!locked(*scan)) {
            try {
                const TRgbImage image = scanPicture(*scan);
                if (image.width() > 0 && image.height() > 0)
                    picture = asQImage(image).copy();
            } catch (const EOrdexaError&) {
                // No picture: the cell stays empty with its caption.
            }
        }
        pictures.push_back(picture);
        captions.append(QString::fromStdString(scan->Title));
    }
    auto* browser = new ImageBrowser(parent);
    browser->setPictures(pictures, captions);
    return browser;
}

} // namespace ordexa
