#include "runtime/init.h"

std::string log_dir;
