// Unconstrained minimisation of a smooth function of up to MaxDim variables by Fletcher–Reeves
// conjugate gradients in cycles of n + 1 line searches, with a line search that brackets a
// minimum, narrows it by successive parabolas and falls back to golden sections.
//
// No arithmetic fault is caught here: an overflow, a division by zero or an invalid operation
// (in a callback, in the line search or in the minimiser) leaves as a Platform::EMathError to
// the caller, with z as far as it had been moved. Doubling steps along a line on which the
// objective keeps falling or stays level end with Platform::EOverflow.
#pragma once

#include <string>

#include "numerics/UTypeDefMat.h"
#include "numerics/kernels/FunctionRef.h"

namespace UOptMultDim {

using UTypeDefMat::TVector;

// The objective: a plain routine of a point (elements 1..n) with no context argument.
using TObjectiveFunc = long double (*)(TVector z, int n);
// The gradient: writes components 1..n of the gradient at z into g.
using TGradientProc = void (*)(TVector z, int n, TVector& g);

// The objective and the gradient with whatever context they need (the data of one analysis):
// the re-entrant forms under the plain routines above, which the minimiser actually runs on.
using TObjective = Kernels::TFunctionRef<long double(const TVector& z, int n)>;
using TGradient = Kernels::TFunctionRef<void(const TVector& z, int n, TVector& g)>;

// Moves z (elements 1..n; n + 1..MaxDim are never touched) from the start point to a local
// minimum of Objective. XTol: step and point tolerance (the first steepest-descent trial step is
// XTol × 10^5); FTol: value tolerance and smallest usable direction. No result, no status.
void MinimizeCG(TObjectiveFunc Objective, TGradientProc Gradient, int n, TVector& z, long double XTol,
                long double FTol);
void MinimizeCG(TObjective Objective, TGradient Gradient, int n, TVector& z, long double XTol, long double FTol);

// A cheaper judgement of the objective against a level: +1 where Objective(z, n) surely lies
// above `level`, −1 where it surely lies below, 0 where it cannot tell. `usable` says which
// answers the minimiser can use: an answer it allows takes the place of an evaluation of
// Objective at z (a count of calls may count it as one); an answer it does not allow must be
// given as 0. A nonzero answer vouches that Objective(z, n) returns a finite value and raises
// nothing; whatever Objective(z, n) raises before its value is known, the judgement raises too.
enum class TUsableSides { Both, BelowOnly, AboveOnly };
using TObjectiveOrder = Kernels::TFunctionRef<int(const TVector& z, int n, long double level, TUsableSides usable)>;

// MinimizeCG with such a judgement: the same steps and the same z, bit for bit. Where a line
// search needs only the side of a value on which the objective lies at a point (the bracketing
// steps, the doubling steps while the objective still falls, and in the golden-section fallback
// the halving steps while it stays above, the doubling steps and each section's new point
// against the one it carries), it asks Order first and evaluates Objective there only when Order
// cannot tell.
void MinimizeCG(TObjective Objective, TGradient Gradient, TObjectiveOrder Order, int n, TVector& z, long double XTol,
                long double FTol);

// Minimises φ(t) = Objective(x0 + t·d) and returns the step in Opt_t (in: the trial step,
// halved before its first use). Opt_t = −1e4930 when the objective falls only backward at the
// first trial step that shows a decrease. FPred: the last parabola's predicted minimum or a
// marker (above 1e4900); FNew: φ(Opt_t). FPred and FNew are written only on some paths.
void LineSearch(TObjectiveFunc Objective, int n, TVector x0, TVector d, long double& Opt_t, long double& FPred,
                long double& FNew, long double XTol, long double FTol);
void LineSearch(TObjective Objective, int n, const TVector& x0, const TVector& d, long double& Opt_t,
                long double& FPred, long double& FNew, long double XTol, long double FTol);

// The trace hook: receives the minimiser's progress lines. Discards them unless a sink is set.
// The sink is process-wide; set it only while no minimisation runs on another thread.
void TraceMessage(const std::string& text);

// Test hook for the trace. The progress lines are built only while a sink is set; their reals
// are written by formatReal (the system's notation is the general one with precision 15 and
// exponent digits 4). SetTraceSink(nullptr, nullptr) discards again.
using TTraceSink = void (*)(const std::string& text);
using TRealFormatter = std::string (*)(long double value);
void SetTraceSink(TTraceSink sink, TRealFormatter formatReal);

}  // namespace UOptMultDim
