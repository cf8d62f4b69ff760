// One estimate_pass on a whole field: the agent in midfield with the ball,
// ten teammates and eleven opponents (their goalie in his goal), the own
// direction known. The clock moves on per iteration, so that no per-cycle
// cache answers; the heap allocations inside the timed call are reported
// beside the time.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "alloc_counter.h"
#include "play/pass_estimate.h"
#include "play/shoot_scene.h"
#include "world/queries.h"

namespace {

void whole_field_with_ball() {
  play_world({5, -3}, 0.2);
  place_ball(polar2glob(polar{0.6, 0.1}));
  const point teammates[] = {{-50, 0},  {-35, -15}, {-36, 12}, {-20, -25}, {-18, 20},
                             {-4, 10},  {14, -18},  {18, 8},   {26, -4},   {24, 24}};
  int unum = 1;
  for (point p : teammates) place_teammate(p, unum++);
  const point opponents[] = {{-2, -6}, {9, 2},   {12, -10}, {20, 15}, {22, -20}, {28, 4},
                             {30, -9}, {33, 18}, {36, -1},  {38, 10}};
  unum = 2;
  for (point p : opponents) place_opponent(p, unum++);
  place_opponent({48, 0}, 1).goalie = 1;
  see_goalposts();
  update_offside_line();
}

void BM_EstimatePassWholeField(benchmark::State& state) {
  whole_field_with_ball();
  std::size_t allocations = 0;
  for (auto _ : state) {
    crowded_scene_next_cycle();
    const std::size_t before = heap_allocations();
    benchmark::DoNotOptimize(estimate_pass());
    allocations += heap_allocations() - before;
  }
  state.counters["heap_allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_EstimatePassWholeField)->Unit(benchmark::kMicrosecond);

}  // namespace
