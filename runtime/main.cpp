/*
 * Passes the command line to agent_main, whose result becomes the exit status.
 */
#include "runtime/agent.h"

int main(int argc, char** argv) { return agent_main(argc, argv); }
