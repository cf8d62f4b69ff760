// One Shoot_to_vector call on a crowded field that ends in the planner's
// kick into a catapult zone; the clock moves on per iteration, so that no
// per-cycle cache answers. The heap allocations inside the timed loop are
// reported beside the time.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "alloc_counter.h"
#include "play/shoot_scene.h"
#include "play/shoot_to.h"

namespace {

void BM_ShootToVectorCatapultStep(benchmark::State& state) {
  crowded_catapult_scene();
  std::size_t allocations = 0;
  for (auto _ : state) {
    crowded_scene_next_cycle();
    const std::size_t before = heap_allocations();
    benchmark::DoNotOptimize(Shoot_to_vector(scene_target, scene_end_speed, 0));
    allocations += heap_allocations() - before;
  }
  state.counters["heap_allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_ShootToVectorCatapultStep);

}  // namespace
