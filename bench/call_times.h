// Each call's own time goes to Google Benchmark (manual time), the median of all calls
// to the counter median_us and the slowest to worst_us.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

class call_times {
public:
  void add(benchmark::State& state, double seconds) {
    state.SetIterationTime(seconds);
    m_times.push_back(seconds);
  }
  void report(benchmark::State& state) {
    if (m_times.empty())
      return;
    auto mid = m_times.begin() + static_cast<std::ptrdiff_t>(m_times.size() / 2);
    std::nth_element(m_times.begin(), mid, m_times.end());
    state.counters["median_us"] = *mid * 1e6;
    state.counters["worst_us"] = *std::max_element(m_times.begin(), m_times.end()) * 1e6;
  }

private:
  std::vector<double> m_times;
};
