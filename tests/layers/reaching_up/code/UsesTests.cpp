// A test header from a layer.
#include "tests/support/Gate.h"
