#pragma once
// TFitJacobian: the residuals and the Jacobian of a curve against a data wave, for the
// Levenberg-Marquardt fit. Columns belong to the coefficients the fit varies.
//
// Shapes with closed-form derivatives (TCurve::getDerivatives) give their columns point by point; a
// coefficient that follows an expression in a multi-peak model passes its derivative on to the
// coefficients its expression reads (chain rule, the expression's own slope by central differences,
// which is exact for the usual linear ties). A column whose coefficient reaches a shape without closed
// form (a custom curve, a convolved line shape), directly or through an expression, is differenced:
// centrally, one-sided next to a limit. Filling a column allocates nothing.
//
// An active Shirley in a multi-peak model is the running integral of the peaks, scaled by its amp: a
// column that moves peaks moves it too, by amp times the running integral of the peaks' own slopes,
// which is added once the peaks' slopes are in. A column that reaches peaks and backgrounds at once
// (through an expression), or any peak column beside a Fermi edge, is differenced instead.
#include <Eigen/Core>

#include <vector>

namespace ordexa {

class TCurve;
class TMultiPeakCurve;
class TWave;

// The lower triangle of A A^T for the rows x n column-major matrix A (leading dimension lda) into G
// (leading dimension ldg); G's upper triangle is left alone. Each entry sums its products in one fixed
// order whatever vector width the processor offers, so the standard errors, and the steps of a large
// fit, are the same on every machine.
void lowerGram(const double* A, int rows, long lda, int n, double* G, long ldg);

class TFitJacobian {
public:
    // `varied` lists the coefficients (indexes of curve) that form the columns. The curve must have
    // been updated with the data's points.
    TFitJacobian(TCurve& curve, const TWave& data, std::vector<int> varied);

    int points() const { return n_; }
    int columns() const { return int(varied_.size()); }
    const std::vector<int>& varied() const { return varied_; }

    // The curve's value at every point, as the fit's cost sees it.
    void values(Eigen::VectorXd& f);
    // data Y - value at every point; returns the sum of squares.
    double residuals(Eigen::VectorXd& r);
    // The transposed Jacobian, Jt(j, i) = d value_i / d coefficient varied[j], at the current
    // coefficients; the curve is left as it was. Jt must be columns() x points(): one point's
    // derivatives lie together, which is how they are computed.
    void jacobian(Eigen::MatrixXd& Jt);
    // residuals(r) and, in the same pass over the points, every closed-form column of Jt; the
    // differenced columns wait for differencedColumns(Jt), so that a trial the fit rejects costs no
    // more than one pass. r is exactly what residuals() gives.
    double residualsAndJacobian(Eigen::VectorXd& r, Eigen::MatrixXd& Jt);
    void differencedColumns(Eigen::MatrixXd& Jt);
    // d value(calculated coefficient g) / d varied[j] for every column (0 when g is not calculated).
    void tieGradient(int g, std::vector<double>& out);

private:
    struct Component {
        TCurve* curve;
        int base;     // global index of its first coefficient
        bool byIndex; // evaluated by point index
        bool closed;  // has closed-form derivatives
        bool fermi;   // the model's acting Fermi edge
        bool ignored; // an earlier Fermi edge, which the model leaves out
        bool tied;    // one of its coefficients is calculated
        bool peak;    // counts among the peaks an active Shirley integrates
    };

    double valueAt(int i);
    double componentValue(const Component& c, int i);
    // Which columns are differenced, and the tie slopes, at the current coefficients.
    void prepare();
    // The closed-form slopes of point i into column i of Jt (the others 0); returns the model's value
    // there.
    double row(Eigen::MatrixXd& Jt, int i);
    // The same for every point, one component at a time; false (r and Jt unspecified) where the model
    // needs the point-by-point form.
    bool byComponent(Eigen::VectorXd& r, Eigen::MatrixXd& Jt);
    // The model's value at every point into f, one component at a time; false where it needs the
    // point-by-point form.
    bool valuesByComponent(Eigen::VectorXd& f);
    void scatter(double* row, const Component& c, const double* d, double scale);
    void differencedColumn(Eigen::MatrixXd& Jt, int j);
    // Recalculates the model's calculated coefficients (twice, for expressions that read each other).
    void recalculate();
    void computeTieSlopes();
    double step(int g) const;
    // Adds the active Shirleys' share to every closed-form column that moves peaks.
    void addShirleySlopes(Eigen::MatrixXd& Jt);

    TCurve& curve_;
    TMultiPeakCurve* model_;
    const TWave& data_;
    std::vector<int> varied_;
    int n_ = 0;
    bool byIndex_ = false;
    std::vector<Component> components_;
    int fermi_ = -1;
    // Per global coefficient: its column (-1: not varied), its component.
    std::vector<int> column_;
    std::vector<int> componentOf_;
    // The calculated coefficients, and per global coefficient its place in that list (-1: none).
    std::vector<int> calculated_;
    std::vector<int> calcIndex_;
    // Per column: differenced rather than closed form; moves peaks (only with an active Shirley).
    std::vector<char> differenced_;
    std::vector<char> movesPeaks_;
    // The active Shirley components; one row of slopes integrated, and the Shirleys' share of a row.
    std::vector<int> shirleys_;
    std::vector<double> integrated_, share_;
    // Per calculated coefficient (index into calculated_): the slope of its expression per column.
    std::vector<std::vector<double>> tieSlope_;
    bool anyClosed_ = false;
    // One component's derivatives, or with a Fermi edge every component's at its global index.
    std::vector<double> derivatives_;
    // One component's derivatives at every point, point after point.
    std::vector<double> block_;
    std::vector<double> saved_;
    Eigen::VectorXd plus_, minus_;
};

} // namespace ordexa
