// SPDX-License-Identifier: MIT
// The project's sine and cosine against the C library's, over headings of a lap.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "telemetry/trig.h"

namespace {

// The fixed seed gives the same 4096 values in [-1000, 1000) on every run, so both benchmarks time
// identical arguments.
std::vector<double> headings() {
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> heading(-1000.0, 1000.0);
  std::vector<double> values(4096);
  for (double& v : values) v = heading(random);
  return values;
}

// Taking the functions as template arguments lets both implementations run through one loop; each
// value is one item even though it costs a sine and a cosine.
template <double (*Sin)(double), double (*Cos)(double)>
void sin_and_cos(benchmark::State& state) {
  const std::vector<double> values = headings();
  for (auto _ : state) {
    for (const double v : values) {
      benchmark::DoNotOptimize(Sin(v));
      benchmark::DoNotOptimize(Cos(v));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}

// std::sin is overloaded, so a plain wrapper gives one function address usable as a template
// argument.
double library_sin(double x) {
  return std::sin(x);
}
double library_cos(double x) {
  return std::cos(x);
}

BENCHMARK(sin_and_cos<ibt::sin_rounded, ibt::cos_rounded>)->Name("Trig/Rounded");
BENCHMARK(sin_and_cos<library_sin, library_cos>)->Name("Trig/CLibrary");

}  // namespace
