#pragma once

// The scene's arithmetic is exact only as written: every operation rounded once, in the order
// written. Flags that let the compiler reassociate sums (-fassociative-math), turn a division
// into a product with a reciprocal (-freciprocal-math), or both (-ffast-math,
// -funsafe-math-optimizations) change its bits, in the extended sums as in the shortcuts in
// doubles, so such a build is refused. The flags that keep every finite result as it is
// (-fno-signed-zeros: the scene never tells the zeros apart; -ffinite-math-only,
// -fno-trapping-math, -fno-math-errno, -frounding-math) are taken.
#if defined(__FAST_MATH__) || defined(__ASSOCIATIVE_MATH__) || defined(__RECIPROCAL_MATH__)
#error \
    "the scene's exact arithmetic cannot be built with -ffast-math, -funsafe-math-optimizations, -fassociative-math or -freciprocal-math: they change its results"
#endif
