// The pseudo-random draws of the decisions and kicks. They come from the C
// library's two generators, which the program never seeds, so a run
// repeats its draws. Tests queue the values the next draws give.
#pragma once

// rand() of the C library, or the next queued value.
int draw_rand();
// random() of the C library, or the next queued value.
long draw_random();

// Tests: the next draws of each generator give these values, in order,
// before the generator itself is asked again. A bounded queue: values
// beyond its room are dropped.
void queue_rand(int value);
void queue_random(long value);
// Drops every queued value.
void reset_draws();
