#pragma once
// The geometry of the zoomable image cell (TFocusImage): which part of the picture is visible at a
// zoom (percent) and pan offset (picture pixels from the centred position), the limits of both, the
// zoom-fit toggle and the keys that move and zoom. Integer pixel sizes; no toolkit.
namespace ordexa {

struct CellRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const CellRect&) const = default;
};

// The keys the cell handles (numeric-pad keys only from the pad).
enum class CellKey { Left, Right, Up, Down, PadStar, PadPlus, PadMinus, PadSlash, C, Other };

class ImageCellGeometry {
public:
    static constexpr double maxZoom = 1600;

    // The client area inside the border and the picture size; a change keeps the zoom within its
    // new limits and the offsets within theirs.
    void setDestination(int width, int height);
    void setPicture(int width, int height);
    int pictureWidth() const { return picW_; }
    int pictureHeight() const { return picH_; }

    double zoom() const { return zoom_; }
    double dX() const { return dX_; }
    double dY() const { return dY_; }
    // Clamped to [minZoom, maxZoom]; the offsets are clamped again.
    void setZoom(double zoom);
    void setOffsets(double dX, double dY);

    // The fit-inside zoom (whole picture visible); 100 without a picture or destination.
    double minZoom() const;
    // The fit-outside zoom (the cell filled).
    double fillZoom() const;
    // Offsets 0 and the fit-inside zoom, or the fit-outside zoom when the zoom is the fit-inside one
    // already (within 0.01): repeating it toggles between the two.
    void zoomFit();

    // The visible part of the picture, in picture pixels (cut to the picture).
    CellRect sourceRect() const;
    // The largest offsets: (picture size - visible size) / 2, 0 when negative.
    double maxDX() const;
    double maxDY() const;

    // The pan step of the arrow keys: round(1000 / zoom) pixels, x10 with Shift alone, /10 with
    // Ctrl alone, at least 1.
    int keyStep(bool shift, bool ctrl) const;
    // Moves or zooms for a key; false (nothing changed) for a key the cell does not handle here ("C"
    // crops, which needs the picture itself).
    bool applyKey(CellKey key, bool shift, bool ctrl);
    // Whether the key moves or zooms (the image browser passes such keys on to its other cells).
    static bool isMoveOrZoomKey(CellKey key);

    // The offsets of a right-button drag: the start offsets minus round(100 / zoom * movement).
    void dragTo(double startDX, double startDY, int movedX, int movedY);

private:
    int visibleWidth() const;
    int visibleHeight() const;
    void clampAll();

    int destW_ = 0, destH_ = 0;
    int picW_ = 0, picH_ = 0;
    double zoom_ = 100;
    double dX_ = 0, dY_ = 0;
};

} // namespace ordexa
