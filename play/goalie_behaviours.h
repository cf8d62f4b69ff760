// The goalie's behaviours.
#pragma once

// "goalie after catch ball": the kick-out after a catch.
int After_catch();
