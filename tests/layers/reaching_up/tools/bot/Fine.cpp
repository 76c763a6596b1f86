// A tool on the harness and the run: both allowed.
#include "code/LevelRun.h"
#include "harness/GameHarness.h"
