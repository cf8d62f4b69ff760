#include "play/shoot_to.h"

int kick_preparing = 0;

// placeholder until the shooting kick skills are built
int Time_to_shoot() { return 11; }
int Shoot_to_vector(polar, double, int) { return SHOOT_NOT_KICKABLE; }
int Shoot_to_dir(double, int) { return SHOOT_NOT_KICKABLE; }

void reset_shoot_to() { kick_preparing = 0; }
