#include "play/formation.h"

int self_offside = 0;

// placeholder until the formation positions are built
point calc_base_pos(point defence, point) { return defence; }
point Calc_offense_pos(point base) { return base; }
point Calc_defense_pos(point base) { return base; }

void reset_formation() { self_offside = 0; }
