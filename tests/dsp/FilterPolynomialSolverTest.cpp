// The complex polynomial root solver and the polynomial builders of the Bessel and Legendre
// prototypes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FamilyTestSupport.h"
#include "dsp/Bessel.h"

namespace {

using namespace FamilyTest;

// Tests the root solver and the polynomial builders against values known in advance. Coefficients
// are stored in ascending order, so index i belongs to x^i, and this helper loads them unchecked:
// there may be at most kMaxDegree + 1. Solve then reads them and fills the roots, which SortRoots
// can order and Evaluate can substitute back. The later tests compare Bessel and Legendre
// coefficients with small cases written out by hand, and then check properties such as the value
// at 1 for higher orders.
std::unique_ptr<Dsp::PolynomialSolver> SolverFor(const std::vector<Complex>& coefficients) {
  auto solver = std::make_unique<Dsp::PolynomialSolver>();
  for (size_t i = 0; i < coefficients.size(); ++i) solver->Coefficients()[i] = coefficients[i];
  return solver;
}

TEST(FilterPolynomialSolver, ConstructionLimitsTheDegreeAndZeroesTheArrays) {
  Dsp::PolynomialSolver solver;
  EXPECT_EQ(solver.MaxDegree(), Dsp::PolynomialSolver::kMaxDegree);
  // A polynomial of degree n has n + 1 coefficients but n roots, hence the different loop bounds.
  for (int i = 0; i <= solver.MaxDegree(); ++i) EXPECT_EQ(solver.Coefficients()[i], Complex(0, 0));
  for (int i = 0; i < solver.MaxDegree(); ++i) EXPECT_EQ(solver.Roots()[i], Complex(0, 0));
  EXPECT_EQ(Dsp::PolynomialSolver(8).MaxDegree(), 8);
  // Requested degrees are limited rather than refused: 500 drops to kMaxDegree and -4 rises to 1.
  EXPECT_EQ(Dsp::PolynomialSolver(500).MaxDegree(), Dsp::PolynomialSolver::kMaxDegree);
  EXPECT_EQ(Dsp::PolynomialSolver(-4).MaxDegree(), 1);
}

TEST(FilterPolynomialSolver, UnitCircleQuadraticGivesIThenMinusI) {
  auto solver = SolverFor({{1, 0}, {0, 0}, {1, 0}});  // x^2 + 1
  ASSERT_TRUE(solver->Solve(2, true, true));
  // The order matters here: i comes before -i, in line with sorting by descending imaginary part.
  EXPECT_NEAR(std::abs(solver->Roots()[0] - Complex(0, 1)), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(solver->Roots()[1] - Complex(0, -1)), 0.0, 1e-15);
}

// Roots of products of known factors, complex coefficients included.
TEST(FilterPolynomialSolver, FindsTheRootsOfKnownProducts) {
  // The sets include a root at zero, where the constant coefficient vanishes, complex roots
  // without conjugates, and a double root at -0.5.
  const std::vector<std::vector<Complex>> rootSets = {
      {{3, 0}, {-2, 0}, {0.5, 0}},
      {{-1, 2}, {-1, -2}, {4, 0}, {0, 0}},
      {{1, 1}, {2, -3}, {-0.25, 0.5}},
      {{-0.5, 0}, {-0.5, 0}, {2, 0}},
  };
  for (const std::vector<Complex>& roots : rootSets) {
    std::vector<Complex> poly = {{1, 0}};  // ascending
    for (const Complex& r : roots) {
      // Multiplies by (x - r): x moves a coefficient up one place, and -r adds to its old place.
      // Roots 3 and -2 take {1} to {-3, 1} and then to {-6, -1, 1}, which is x^2 - x - 6.
      std::vector<Complex> next(poly.size() + 1, Complex(0, 0));
      for (size_t i = 0; i < poly.size(); ++i) {
        next[i + 1] += poly[i];
        next[i] -= r * poly[i];
      }
      poly = next;
    }
    auto solver = SolverFor(poly);
    const int degree = static_cast<int>(roots.size());
    ASSERT_TRUE(solver->Solve(degree, true, false));
    const std::vector<Complex> found(solver->Roots(), solver->Roots() + degree);
    // A double root can be located to only about half the digits of a double, so this limit is
    // much looser than the residual check below. That check also needs Solve to leave the
    // coefficients unchanged.
    EXPECT_LT(RootMismatch(found, roots), 1e-7) << "degree " << degree;
    for (const Complex& r : found) EXPECT_LT(std::abs(solver->Evaluate(degree, r)), 1e-12);
  }
}

TEST(FilterPolynomialSolver, SortIsByDescendingImaginaryPartAndStable) {
  Dsp::PolynomialSolver solver;
  Complex* roots = solver.Roots();
  roots[0] = {1, -1};
  roots[1] = {2, 3};
  roots[2] = {3, 0};
  roots[3] = {4, 3};
  roots[4] = {5, 0};
  roots[5] = {9, 9};  // beyond the count: stays
  solver.SortRoots(5);
  // Entries with equal imaginary parts keep their order: {2, 3} stays ahead of {4, 3}, and {3, 0}
  // ahead of {5, 0}.
  const Complex want[] = {{2, 3}, {4, 3}, {3, 0}, {5, 0}, {1, -1}, {9, 9}};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(roots[i], want[i]) << i;
}

TEST(FilterPolynomialSolver, EvaluateUsesComplexPowersAndA0AtZero) {
  auto solver = SolverFor({{2, 0}, {-3, 1}, {1, 0}});
  EXPECT_EQ(solver->Evaluate(2, Complex(0, 0)), Complex(2, 0));
  // By hand, x * x is -2 - 1.5i and (-3 + i) * x is 5i, so with the constant 2 the sum is 3.5i.
  const Complex x(0.5, -1.5);
  const Complex want = Complex(2, 0) + Complex(-3, 1) * x + x * x;
  EXPECT_NEAR(std::abs(solver->Evaluate(2, x) - want), 0.0, 1e-14);
  // A degree below zero or beyond the storage yields zero instead of reading outside the
  // coefficients.
  EXPECT_EQ(solver->Evaluate(-1, x), Complex(0, 0));
  EXPECT_EQ(solver->Evaluate(Dsp::PolynomialSolver::kMaxDegree + 1, x), Complex(0, 0));
}

TEST(FilterPolynomialSolver, DegreesOutsideTheStorageAreRefused) {
  auto solver = SolverFor({{1, 0}, {1, 0}});
  // This marker shows that a refused Solve returns before it writes any root.
  solver->Roots()[0] = Complex(7, 7);
  EXPECT_FALSE(solver->Solve(0, true, true));
  EXPECT_FALSE(solver->Solve(-3, true, true));
  EXPECT_FALSE(solver->Solve(Dsp::PolynomialSolver::kMaxDegree + 1, true, true));
  // The limit is the degree this object was built with, so 4 is refused here even though
  // kMaxDegree is larger.
  Dsp::PolynomialSolver small(3);
  EXPECT_FALSE(small.Solve(4, true, true));
  EXPECT_EQ(solver->Roots()[0], Complex(7, 7));
  solver->SortRoots(1000);  // limited to the storage
  solver->SortRoots(-5);
}

// A polynomial or an estimate that is NaN never converges: the standard logic error.
TEST(FilterPolynomialSolver, NonConvergenceThrowsTheLogicError) {
  // Ordered comparisons with NaN are false, so a test for being close enough cannot succeed and
  // the iteration has to end with the exception.
  auto solver = SolverFor({{kNaN, 0}, {1, 0}, {1, 0}});
  try {
    solver->Solve(2, true, true);
    FAIL() << "no exception";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "laguerre failed");
  }
  // This polynomial is sound and has the roots i and -i; the NaN start value alone prevents
  // convergence.
  const Complex coefficients[] = {{1, 0}, {0, 0}, {1, 0}};
  Complex x(kNaN, 0);  // an estimate that is not a number never settles
  EXPECT_THROW(Dsp::PolynomialSolver::Laguerre(2, coefficients, x), std::logic_error);
}

// --- Polynomial builders ----------------------------------------------------------------------

TEST(FilterPolynomialBuilders, ReverseBesselCoefficients) {
  // The coefficient of x^k at order n is (2n-k)! / (2^(n-k) k! (n-k)!). For k = 1 and n = 3 that
  // is 120 / 8 = 15, and for k = 0 and n = 5 it is 945.
  const double three[] = {15, 15, 6, 1};
  for (int k = 0; k <= 3; ++k) EXPECT_EQ(Dsp::Bessel::ReverseBesselCoefficient(k, 3), three[k]);
  EXPECT_EQ(Dsp::Bessel::ReverseBesselCoefficient(0, 1), 1.0);
  EXPECT_EQ(Dsp::Bessel::ReverseBesselCoefficient(0, 5), 945.0);
  EXPECT_EQ(Dsp::Bessel::ReverseBesselCoefficient(5, 5), 1.0);
}

TEST(FilterPolynomialBuilders, LegendreCoefficients) {
  Dsp::Legendre::OptimumPolynomial builder;
  // Order n fills n + 1 entries. The buffer is reused between calls, so the builder must also
  // write the zero coefficients; otherwise the -3.75 at index 2 from order 4 could survive into
  // order 5.
  double p[Dsp::Legendre::OptimumPolynomial::kMaxOrder + 1] = {};
  ASSERT_TRUE(builder.LegendreCoefficients(p, 4));
  const double four[] = {0.375, 0, -3.75, 0, 4.375};
  for (int i = 0; i <= 4; ++i) EXPECT_NEAR(p[i], four[i], 1e-15) << i;
  ASSERT_TRUE(builder.LegendreCoefficients(p, 0));
  EXPECT_EQ(p[0], 1.0);
  ASSERT_TRUE(builder.LegendreCoefficients(p, 1));
  EXPECT_EQ(p[1], 1.0);
  ASSERT_TRUE(builder.LegendreCoefficients(p, 5));
  const double five[] = {0, 1.875, 0, -8.75, 0, 7.875};
  for (int i = 0; i <= 5; ++i) EXPECT_NEAR(p[i], five[i], 1e-14) << i;
  // P_n(1) = 1 for every order the builder holds.
  for (int n = 0; n <= Dsp::Legendre::OptimumPolynomial::kMaxOrder; ++n) {
    ASSERT_TRUE(builder.LegendreCoefficients(p, n));
    double sum = 0;
    // At x = 1 the powers are all 1, so the value of the polynomial is the plain sum of its
    // coefficients.
    for (int i = 0; i <= n; ++i) sum += p[i];
    EXPECT_NEAR(sum, 1.0, 1e-12) << n;
  }
  // A marker to show that refused orders leave the buffer as it was.
  p[0] = 42;
  EXPECT_FALSE(builder.LegendreCoefficients(p, -1));
  EXPECT_FALSE(builder.LegendreCoefficients(p, Dsp::Legendre::OptimumPolynomial::kMaxOrder + 1));
  EXPECT_FALSE(builder.LegendreCoefficients(nullptr, 3));
  EXPECT_EQ(p[0], 42.0);
}

TEST(FilterPolynomialBuilders, OptimumPolynomials) {
  Dsp::Legendre::OptimumPolynomial builder;
  struct Case {
    int n;
    std::vector<double> coefficients;
  };
  // The coefficients in a row add up to 1, which is the value at x = 1: for order 4, 3 - 8 + 6 =
  // 1.
  const Case cases[] = {
      {1, {0, 1}},
      {2, {0, 0, 1}},
      {3, {0, 1, -3, 3}},
      {4, {0, 0, 3, -8, 6}},
      {5, {0, 1, -8, 28, -40, 20}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(builder.Solve(c.n));
    for (int i = 0; i <= c.n; ++i) {
      EXPECT_NEAR(builder.Coefficients()[i], c.coefficients[i], 1e-13) << c.n << " x^" << i;
    }
  }
  // L_n(0) = 0, L_n(1) = 1, rising monotonically in between.
  for (int n = 1; n <= 12; ++n) {
    ASSERT_TRUE(builder.Solve(n));
    double previous = -1;
    // Adding 0.01 a hundred times ends slightly above 1. Without the margin in the bound the last
    // step would be skipped, and the check after the loop would see the value at 0.99.
    for (double x = 0; x <= 1.0 + 1e-12; x += 0.01) {
      double value = 0;
      // Horner's scheme, from the highest power down.
      for (int i = n; i >= 0; --i) value = value * x + builder.Coefficients()[i];
      // The slack absorbs rounding where the curve is flat; order 3 has the slope (1 - 3x)^2,
      // which is zero at x = 1/3.
      EXPECT_GE(value, previous - 1e-9) << n << " at " << x;
      previous = value;
    }
    EXPECT_NEAR(previous, 1.0, 1e-9) << n;
  }
  EXPECT_FALSE(builder.Solve(0));
  EXPECT_FALSE(builder.Solve(Dsp::Legendre::OptimumPolynomial::kMaxOrder + 1));
}

}  // namespace
