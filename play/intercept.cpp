#include "play/intercept.h"

#include "runtime/agent_record.h"

intercept_plan_t intercept_plan = {1, {0, 0}, 0, "", 0};

// placeholder until the intercept behaviour is built
int intercept_ball() {
  agent_record.now_decide = 0;
  return 0;
}
// placeholder until the intercept behaviour is built
void intercept_print_params() {}

void reset_intercept() { intercept_plan = {1, {0, 0}, 0, "", 0}; }
