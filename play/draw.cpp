/*
 * Gives each draw from a queue of preset values while one remains and from the C library
 * otherwise; the two generators have separate queues.
 */
#include "play/draw.h"

#include <array>
#include <cstdlib>

namespace {

// A fixed queue, so that a draw inside the decision cycle never allocates.
template <typename T>
struct draw_queue {
  std::array<T, 64> values{};
  int head = 0;
  int size = 0;

  void push(T v) {
    if (size == static_cast<int>(values.size())) return;
    // The slot wraps round the end: with head 62 and size 3 the value goes to 65 % 64 = 1.
    values[(head + size) % values.size()] = v;
    ++size;
  }
  bool pop(T& v) {
    if (size == 0) return false;
    v = values[head];
    head = (head + 1) % values.size();
    --size;
    return true;
  }
};

draw_queue<int> rand_queue;
draw_queue<long> random_queue;

}  // namespace

int draw_rand() {
  int v;
  return rand_queue.pop(v) ? v : std::rand();
}

long draw_random() {
  long v;
  return random_queue.pop(v) ? v : ::random();
}

void queue_rand(int value) { rand_queue.push(value); }
void queue_random(long value) { random_queue.push(value); }

void reset_draws() {
  rand_queue = {};
  random_queue = {};
}
