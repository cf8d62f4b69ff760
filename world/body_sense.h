// Body reports: the agent's clock, the bookkeeping of last cycle's
// commands against the server's counts, the one-cycle prediction and the
// body values the server reports.
#pragma once

struct sense_body_info;

// How many body reports in a row repeated the time of the one before.
extern int same_time_count;

// The command bookkeeping of one report.
void update_stat(const sense_body_info& report);
// Takes over the reported body values after the prediction.
void update_self_from_body(const sense_body_info& report);

// Back to the start-up state, for tests.
void reset_body_sense();
