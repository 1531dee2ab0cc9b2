#include "core/BendLaw.h"

#include <cmath>

namespace vexa
{
namespace
{
constexpr double fullSteps = 8192.0;

/** The frequency ratio less one at full deflection towards `semitones`' side. */
double fullRatioLessOne(double semitones, double up, double down)
{
    return semitones < 0.0 ? std::exp2(-down / 12.0) - 1.0 : std::exp2(up / 12.0) - 1.0;
}
} // namespace

double wheelStepsFor(double semitones, double up, double down, BendLaw law)
{
    if (law == BendLaw::hertz)
        return (std::exp2(semitones / 12.0) - 1.0) / fullRatioLessOne(semitones, up, down) * fullSteps
               * (semitones < 0.0 ? -1.0 : 1.0);
    return semitones / (semitones < 0.0 ? down : up) * fullSteps;
}

double centsAtWheelSteps(double steps, double up, double down, BendLaw law)
{
    const double share = steps / fullSteps; // -1 .. 1
    if (law == BendLaw::hertz)
        return 1200.0 * std::log2(1.0 + std::abs(share) * fullRatioLessOne(share, up, down));
    return 100.0 * share * (share < 0.0 ? down : up);
}
} // namespace vexa
