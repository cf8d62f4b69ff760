// Keeps the memory of field honest: objects not seen for too long are
// forgotten, and objects the current see should have shown but did not
// are deleted or moved.
#pragma once

// At the start of every see, against the view time before it is applied.
void forget_stale_objects();

// Inside final_update for a see of the current cycle taken with the view
// width the agent believes in: needs the view flags just computed for
// this see and field's time and view_time set to the see time.
void delete_ghosts();
