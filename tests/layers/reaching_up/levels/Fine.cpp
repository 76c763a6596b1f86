// Downwards only: these pass.
#include "engine/display/Container.h"
#include "Beside.h"
#include "../engine/Below.h"
