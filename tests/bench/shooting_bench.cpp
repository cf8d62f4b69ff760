// The rating of a shot in front of the goal on a full field: ten
// teammates, eleven opponents with a flagged goalie in the middle of the
// goal, so that the whole estimate runs (aim, kick estimates, the goalie's
// time to the cross point). The clock moves on per iteration, so that no
// per-cycle cache answers. The heap allocations inside the timed loop are
// reported beside the time.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "alloc_counter.h"
#include "play/play_world.h"
#include "play/shooting.h"

namespace {

void shot_field() {
  play_world({40, 0}, 0);
  see_goalposts();
  place_ball(polar2glob({0.5, 0}));
  for (int i = 0; i < 10; ++i) place_teammate({-40.0 + 8 * i, i % 2 ? 15.0 : -15.0}, i + 2);
  place_opponent({51, 0}, 1).goalie = 1;
  for (int i = 0; i < 10; ++i) place_opponent({-30.0 + 7 * i, i % 2 ? 10.0 : -10.0}, i + 2);
}

// Everything seen again where it was, one cycle later.
void next_cycle() {
  const int now = ++agent_record.current_time;
  field.time = field.view_time = now;
  field.ball.time = now;
  for (goalpost* g : {&field.our_goal, &field.opp_goal, &field.opp_left_post, &field.opp_right_post})
    g->time = now;
  for (int i = 0; i < field.view_opps; ++i) field.opponents[i].time = now;
  for (int i = 0; i < field.view_ours; ++i) field.teammates[i].time = now;
}

void BM_EstimateShootFullField(benchmark::State& state) {
  shot_field();
  std::size_t allocations = 0;
  for (auto _ : state) {
    next_cycle();
    const std::size_t before = heap_allocations();
    benchmark::DoNotOptimize(estimate_shoot());
    allocations += heap_allocations() - before;
  }
  state.counters["heap_allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_EstimateShootFullField)->Unit(benchmark::kMicrosecond);

}  // namespace
