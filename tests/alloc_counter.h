// Counts the heap allocations of the process, so that a test or benchmark
// can show that a decision cycle allocates nothing.
#pragma once

#include <cstddef>

// Allocations through operator new (any form) and malloc-free paths of
// the C++ library since the program started.
std::size_t heap_allocations();
