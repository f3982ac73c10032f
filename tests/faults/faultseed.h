#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <random>

namespace baylo::test {

// The seed of a randomised fault test: BAYLO_FAULT_SEED when set, else a new one. Printed, so that a
// failing run can be repeated.
inline unsigned faultSeed()
{
    const QByteArray fixed = qgetenv("BAYLO_FAULT_SEED");
    const unsigned seed = fixed.isEmpty() ? std::random_device{}() : unsigned(fixed.toULong());
    std::printf("fault seed %u (BAYLO_FAULT_SEED=%u repeats this run)\n", seed, seed);
    return seed;
}

} // namespace baylo::test
