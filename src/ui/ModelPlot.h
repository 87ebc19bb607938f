#pragma once
// A fit model in a chart: the model curve, its background and its components, sampled over the
// display range at twice the data's point density. Every line belongs to the model that drew it, so
// that the model's next display (or clearModelDisplay) replaces exactly its own lines.
class QCustomPlot;

namespace ordexa {

class TMultiPeakCurve;

// Draws the model bound to its data (nothing when it has no data or no components). With
// offsetPeaks the peaks are lifted by the model's peak offset and the background sum is drawn once;
// without it every background component is drawn on its own (with showBck).
void displayModel(TMultiPeakCurve& model, QCustomPlot& chart, bool showWave = true, bool showBck = true,
                  bool showPeaks = true, bool offsetPeaks = true);
void clearModelDisplay(const TMultiPeakCurve& model, QCustomPlot& chart);
// How many lines of the chart belong to the model.
int modelLineCount(const TMultiPeakCurve& model, const QCustomPlot& chart);

} // namespace ordexa
