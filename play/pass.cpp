#include "play/pass.h"

void pass_init() {}

void pass_stat(FILE*) {}
