// The behaviours by name, for the log: run function, name and the function
// that prints the behaviour's current parameters.
#pragma once

#include "runtime/agent_record.h"

struct behaviour_entry {
  behave_fn run;               // null in the closing entry
  const char* name;            // at most 23 characters
  void (*print_params)();      // null when the behaviour prints none
};

inline constexpr int BEHAVIOURS = 28;

// The 28 behaviours in their fixed order, closed by an entry without a run
// function.
extern const behaviour_entry behaviour_table[BEHAVIOURS + 1];

// The entry whose run function is run, or null.
const behaviour_entry* find_behaviour(behave_fn run);
