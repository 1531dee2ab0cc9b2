#include "core/PitchDetector.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vexa
{
namespace
{
// The shortest period searched, in samples: about 4000 Hz.
int shortestLag(double sampleRate)
{
    const int rateLag = (int) (sampleRate / 4000.0);
    return rateLag >= 3 ? rateLag : 2;
}
} // namespace

double highestMeasurableHz(double sampleRate)
{
    return sampleRate > 0.0 ? sampleRate / shortestLag(sampleRate) : 0.0;
}

double measurePitchHz(const float* x, int n, double sampleRate)
{
    if (x == nullptr || n <= 0 || !(sampleRate > 0.0))
        return 0.0;

    const int minLag = shortestLag(sampleRate);
    const int maxLag = std::min((int) (sampleRate / 30.0), n / 3);
    if (n - maxLag < 66 || maxLag <= minLag + 2)
        return 0.0;

    const int window = std::min(n - maxLag, 4098) - 2;

    // Difference function, normalised by its cumulative mean so that lag 0 does not win.
    std::vector<double> D((size_t) maxLag + 2);
    D[0] = 1.0;
    double runningSum = 0.0;
    for (int j = 1; j <= maxLag + 1; ++j)
    {
        double d = 0.0;
        for (int k = 0; k < window; ++k)
        {
            const double diff = (double) x[k] - (double) x[k + j];
            d += diff * diff;
        }
        runningSum += d;
        D[(size_t) j] = runningSum > 0.0 ? d * j / runningSum : 1.0;
    }

    int L = -1;
    for (int j = minLag; j <= maxLag; ++j)
    {
        if (D[(size_t) j] < 0.1)
        {
            while (j < maxLag && D[(size_t) j] > D[(size_t) j + 1])
                ++j;
            L = j;
            break;
        }
    }
    if (L < 0)
    {
        L = minLag;
        for (int j = minLag + 1; j <= maxLag; ++j)
            if (D[(size_t) j] < D[(size_t) L])
                L = j;
        if (!(D[(size_t) L] <= 0.5))
            return 0.0;
    }

    const double a = D[(size_t) L - 1], b = D[(size_t) L], c = D[(size_t) L + 1];
    const double den = a - 2.0 * b + c;
    double u = L + (den > 0.0 ? 0.5 * (a - c) / den : 0.0);

    // The m-th multiple of the period is measured with the same lag error, so dividing it back
    // shrinks the relative error m times.
    const int H = n / 2;
    int m = 2;
    while (n - H > m * u + 4.0)
    {
        const int B = (int) std::round(m * u);
        if (B < 2) // a boundary lag threw the parabola off: keep what we have
            break;
        double s[5];
        for (int i = 0; i < 5; ++i)
        {
            double sum = 0.0;
            const float* shifted = x + B - 2 + i;
            for (int k = 0; k < H; ++k)
            {
                const double diff = (double) x[k] - (double) shifted[k];
                sum += diff * diff;
            }
            s[i] = sum;
        }
        int e = 1;
        for (int i = 2; i <= 3; ++i)
            if (s[i] < s[e])
                e = i;
        const double sden = s[e - 1] - 2.0 * s[e] + s[e + 1];
        const double shift = sden > 0.0 ? 0.5 * (s[e - 1] - s[e + 1]) / sden : 0.0;
        u = (B - 2 + e + shift) / m;
        m *= 2;
    }

    return u > 0.0 ? sampleRate / u : 0.0;
}

double bendRangeFromPitches(double f0, double f1, int stepsUp)
{
    if (!(f0 > 0.0) || !(f1 > 0.0) || stepsUp <= 0)
        return 0.0;
    // 16383 is 8191 steps above centre while the full range is 8192 steps.
    const double s = 12.0 * std::log2(f1 / f0) * 8192.0 / stepsUp;
    const double r = std::round(s);
    return std::abs(s - r) < 0.05 ? r : s;
}
} // namespace vexa
