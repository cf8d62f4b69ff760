#include "runtime/agent_record.h"

agent_record_t agent_record;
int reconnect_mode;
