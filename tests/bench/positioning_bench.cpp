// One run of a ball-following positioning behaviour on a full pitch: 20
// teammates and 22 opponents remembered, the ball known. The counter
// "heap_allocations" must stay 0: the behaviour runs inside the decision
// cycle.
#include <benchmark/benchmark.h>

#include <cmath>

#include "alloc_counter.h"
#include "play/play_world.h"
#include "play/positioning.h"
#include "play/race.h"

namespace {

void crowded_pitch() {
  play_world({-5, 3}, 0.3);
  test_formation.offside_aware = 1;
  field.offside_line = 25;
  place_ball({4, -6}, {0.4, 0.1});
  // Spread over the pitch, a few within the radii of the agent's point.
  for (int i = 0; i < MAX_TEAMMATES; ++i)
    place_teammate({-45 + 4.5 * i, 25 * std::sin(1.3 * i)}, i % 11 + 1);
  for (int i = 0; i < MAX_OPPONENTS; ++i)
    place_opponent({-48 + 4.4 * i, 28 * std::cos(0.9 * i)}, i % 11 + 1);
  field.who_with_ball = WWB_TEAMMATE;
  opp_itime = 3;
  tm1_itime = 6;
}

void run_positioning(benchmark::State& state, int (*behaviour)()) {
  crowded_pitch();
  const std::size_t before = heap_allocations();
  for (auto _ : state) {
    agent_record.motor_command = command_slot{};
    agent_record.sensor_command = command_slot{};
    benchmark::DoNotOptimize(behaviour());
    benchmark::DoNotOptimize(pos_print);
  }
  state.counters["heap_allocations"] = static_cast<double>(heap_allocations() - before);
}

void BM_OffensivePos(benchmark::State& state) { run_positioning(state, offensive_pos); }
void BM_DefensivePos(benchmark::State& state) { run_positioning(state, defensive_pos); }

}  // namespace

BENCHMARK(BM_OffensivePos);
BENCHMARK(BM_DefensivePos);
