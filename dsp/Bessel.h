// Prototypes from the roots of a polynomial: Bessel (reverse Bessel polynomial) and Legendre
// (optimum monotonic "L" polynomial), the complex root solver they share, and their designs.
#pragma once

#include "dsp/AnalogPrototype.h"
#include "dsp/DesignCore.h"

namespace Dsp {

// Laguerre's method with deflation, polishing and sorting, over inline storage.
class PolynomialSolver {
 public:
  static constexpr int kMaxDegree = 50;

  // The maximum degree is limited to 1 .. kMaxDegree; every array starts at zero.
  explicit PolynomialSolver(int maxDegree = kMaxDegree);

  int MaxDegree() const { return maxDegree_; }
  // Coefficient i belongs to x^i (MaxDegree + 1 entries).
  Complex* Coefficients() { return coefficients_; }
  const Complex* Coefficients() const { return coefficients_; }
  // The roots of the last Solve (MaxDegree entries).
  Complex* Roots() { return roots_; }
  const Complex* Roots() const { return roots_; }

  // Finds the roots of the polynomial of the given degree. False, with nothing changed, for a
  // degree outside 1 .. MaxDegree. Throws std::logic_error("laguerre failed") when a root
  // estimate does not converge.
  bool Solve(int degree, bool polish, bool sort);
  // Improves the estimate x of a root of coefficients[0] + ... + coefficients[degree] x^degree.
  // Throws std::logic_error("laguerre failed") after 80 iterations without convergence.
  static void Laguerre(int degree, const Complex* coefficients, Complex& x);
  // Sorts the first count roots by descending imaginary part (stable).
  void SortRoots(int count);
  // The polynomial of the given degree at x (0 when the degree is out of range).
  Complex Evaluate(int degree, const Complex& x) const;

 private:
  int maxDegree_;
  Complex coefficients_[kMaxDegree + 1];
  Complex work_[kMaxDegree + 1];
  Complex roots_[kMaxDegree];
};

namespace Bessel {

// The coefficient of s^k in the reverse Bessel polynomial of order n.
double ReverseBesselCoefficient(int k, int n);

// Lends a prototype its root solver; the solver must allow degree n.
struct Workspace {
  PolynomialSolver& solver;
};

// Poles at the roots of the reverse Bessel polynomial (unit group delay at 0), zeros at infinity.
class AnalogLowPassPrototype : public AnalogPrototype {
 public:
  AnalogLowPassPrototype() : AnalogPrototype(0.0, 1.0) {}
  // The order is limited to 1 .. the smaller of the layout's capacity and the solver's degree.
  void Build(int order, Workspace& workspace);
};

// Bessel poles; zeros where the gain at 0 is gainDb and 1 at infinity.
class AnalogLowShelfPrototype : public AnalogShelfPrototype {
 public:
  // As the low pass; false, with the layout and its cache untouched, when the gain is not
  // finite in linear terms.
  bool Build(int order, double gainDb, Workspace& workspace);
};

// The designs take their storage from DesignWithStorage; Setup clamps the order into
// 1 .. the maximum order of that storage. Band widths are in hertz, centred on the centre.

class LowPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  void Setup(int order, double sampleRate, double cutoff, Workspace& workspace);
};

class HighPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  void Setup(int order, double sampleRate, double cutoff, Workspace& workspace);
};

class BandPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 2;
  void Setup(int order, double sampleRate, double centre, double width, Workspace& workspace);
};

class BandStopBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 2;
  void Setup(int order, double sampleRate, double centre, double width, Workspace& workspace);
};

class LowShelfBase : public PrototypeDesign<AnalogLowShelfPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  // False, with the design unchanged, when the prototype refuses the gain.
  bool Setup(int order, double sampleRate, double cutoff, double gainDb, Workspace& workspace);
};

namespace Design {

template <int MaxOrder>
class LowPass : public DesignWithStorage<LowPassBase, MaxOrder> {};
template <int MaxOrder>
class HighPass : public DesignWithStorage<HighPassBase, MaxOrder> {};
template <int MaxOrder>
class BandPass : public DesignWithStorage<BandPassBase, MaxOrder> {};
template <int MaxOrder>
class BandStop : public DesignWithStorage<BandStopBase, MaxOrder> {};
template <int MaxOrder>
class LowShelf : public DesignWithStorage<LowShelfBase, MaxOrder> {};

}  // namespace Design
}  // namespace Bessel

namespace Legendre {

// Builds the coefficients of the optimum monotonic polynomial L_n(x) (ascending powers,
// L_n(0) = 0, L_n(1) = 1) from Legendre polynomials.
class OptimumPolynomial {
 public:
  // |H(s)|^-2 = 1 + L_n(-s^2) has degree 2n, so the solver's degree bounds the order.
  static constexpr int kMaxOrder = PolynomialSolver::kMaxDegree / 2;

  // Fills Coefficients() with L_n; false, with nothing changed, for n outside 1 .. kMaxOrder.
  bool Solve(int n);
  const double* Coefficients() const { return w_; }
  // The coefficients of the Legendre polynomial P_n, ascending, into p (n + 1 entries);
  // false, with nothing written, for n outside 0 .. kMaxOrder.
  bool LegendreCoefficients(double* p, int n);

 private:
  void MakeWeights(int n, int k);
  void SumWeightedPolynomials(int k);
  void SquareAndIntegrate(int n, int k);
  void SubstituteTwiceXMinusOne(int n);

  double w_[kMaxOrder + 1] = {};
  double a_[kMaxOrder + 1] = {};
  double p_[kMaxOrder + 1] = {};
  double s_[kMaxOrder + 2] = {};
  double v_[kMaxOrder + 3] = {};
  double auxA_[kMaxOrder + 1] = {};
  double auxB_[kMaxOrder + 1] = {};
};

// Lends a prototype its polynomial builder and its root solver (degree 2n).
struct Workspace {
  OptimumPolynomial& polynomial;
  PolynomialSolver& solver;
};

// Poles at the left-half-plane roots of 1 + L_n(-s^2), zeros at infinity.
class AnalogLowPassPrototype : public AnalogPrototype {
 public:
  AnalogLowPassPrototype() : AnalogPrototype(0.0, 1.0) {}
  // The order is limited to 1 .. the smallest of the layout's capacity, kMaxOrder and half
  // the solver's degree.
  void Build(int order, Workspace& workspace);
};

class LowPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  void Setup(int order, double sampleRate, double cutoff, Workspace& workspace);
};

class HighPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 1;
  void Setup(int order, double sampleRate, double cutoff, Workspace& workspace);
};

class BandPassBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 2;
  void Setup(int order, double sampleRate, double centre, double width, Workspace& workspace);
};

class BandStopBase : public PrototypeDesign<AnalogLowPassPrototype> {
 public:
  static constexpr int kDigitalPolesPerOrder = 2;
  void Setup(int order, double sampleRate, double centre, double width, Workspace& workspace);
};

namespace Design {

template <int MaxOrder>
class LowPass : public DesignWithStorage<LowPassBase, MaxOrder> {};
template <int MaxOrder>
class HighPass : public DesignWithStorage<HighPassBase, MaxOrder> {};
template <int MaxOrder>
class BandPass : public DesignWithStorage<BandPassBase, MaxOrder> {};
template <int MaxOrder>
class BandStop : public DesignWithStorage<BandStopBase, MaxOrder> {};

}  // namespace Design
}  // namespace Legendre
}  // namespace Dsp
