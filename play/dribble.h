// "dribble": moves the ball toward the local task, away from the danger.
#pragma once

int dribble();
