// One whole decision cycle in a field of 22 players, for every ball-control
// situation: the race recomputed (a new cycle each time), a new choice of
// behaviour, the behaviour itself and the view and neck control. The cycle
// runs inside the alarm handler, so the heap allocations it makes are
// counted too (there should be none).
#include <benchmark/benchmark.h>

#include <string>

#include "alloc_counter.h"
#include "play/cycle_scene.h"
#include "play/decide.h"

namespace {

void whole_cycle(benchmark::State& state) {
  const int situation = static_cast<int>(state.range(0));
  cycle_scene(situation);
  Tick();  // whatever a first cycle touches once
  std::size_t allocations = 0;
  for (auto _ : state) {
    ++agent_record.current_time;
    agent_record.now_decide = 1;
    const std::size_t before = heap_allocations();
    Tick();
    allocations += heap_allocations() - before;
    benchmark::DoNotOptimize(agent_record.motor_command);
  }
  state.counters["heap_allocations"] = static_cast<double>(allocations);
  state.SetLabel("situation " + std::to_string(situation));
}

void situations(benchmark::internal::Benchmark* b) {
  for (int s : cycle_scene_situations) b->Arg(s);
}

BENCHMARK(whole_cycle)->Apply(situations)->Unit(benchmark::kMicrosecond);

}  // namespace
