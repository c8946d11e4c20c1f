// Costs of the math calls that run per object per frame (transforms, cameras, springs).
#include "platform/math/MathUtil.h"
#include "platform/math/Matrix.h"

#include <benchmark/benchmark.h>

using namespace gw;

static void BM_QuatRotateVector(benchmark::State& state) {
    const Quat q = Quat::euler(20, 130, -15);
    Vec3 v{1, 2, 3};
    // Each result is the next input, so the rotations form a chain and cannot overlap or be moved
    // out of the loop. A rotation keeps length, so v stays near its starting 3.74 however long the
    // run.
    for (auto _ : state) {
        v = q * v;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_QuatRotateVector);

static void BM_Mat4Multiply(benchmark::State& state) {
    const Mat4 a = Mat4::trs({1, 2, 3}, Quat::euler(10, 20, 30), {1, 2, 1});
    Mat4 b = Mat4::perspective(60, 1.5f, 0.1f, 500);
    for (auto _ : state) {
        // The product becomes the next right-hand operand, so every multiplication waits for the
        // one before; the clobber makes the compiler treat b as read from memory.
        benchmark::DoNotOptimize(b = a * b);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Mat4Multiply);

static void BM_Mat4Inverse(benchmark::State& state) {
    const Mat4 a = Mat4::trs({1, 2, 3}, Quat::euler(10, 20, 30), {1, 2, 1});
    for (auto _ : state)
        benchmark::DoNotOptimize(a.inverse());
}
BENCHMARK(BM_Mat4Inverse);

static void BM_Trs(benchmark::State& state) {
    Vec3 t{1, 2, 3};
    const Quat r = Quat::euler(10, 20, 30);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Mat4::trs(t, r, Vec3::one()));
        // Shifting the translation gives each call a new argument, so the matrix cannot be
        // computed once and reused.
        t.x += 1e-3f;
    }
}
BENCHMARK(BM_Trs);

static void BM_LookRotation(benchmark::State& state) {
    Vec3 dir{0.3f, -0.2f, 1};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Quat::lookRotation(dir));
        dir.x += 1e-4f;
    }
}
BENCHMARK(BM_LookRotation);

static void BM_EulerRoundTrip(benchmark::State& state) {
    Vec3 e{10, 20, 30};
    for (auto _ : state) {
        // Angles go to a quaternion and back, and the result feeds the next trip. All three start
        // well away from 90 degrees, where Euler angles become ambiguous.
        e = Quat::euler(e).eulerAngles();
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_EulerRoundTrip);

static void BM_SmoothDampVec3(benchmark::State& state) {
    Vec3 p, velocity;
    const Vec3 target{5, 1, -3};
    for (auto _ : state) {
        // The call both reads and updates velocity, so p and velocity must carry over together
        // from one step to the next.
        p = smoothDamp(p, target, velocity, 0.3f, 1.0f / 60);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_SmoothDampVec3);

static void BM_Slerp(benchmark::State& state) {
    const Quat a = Quat::euler(0, 20, 0), b = Quat::euler(40, 100, 10);
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(slerp(a, b, t));
        // Sweeps t from 0 to just past 1 in about 1,000 calls, then starts again. The test comes
        // after the use, so one call a sweep can get a t slightly above 1.
        t = t > 1 ? 0 : t + 1e-3f;
    }
}
BENCHMARK(BM_Slerp);

BENCHMARK_MAIN();
