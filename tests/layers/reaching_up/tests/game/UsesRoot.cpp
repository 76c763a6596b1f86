// A test that reads the root's fields.
#include "code/Main.h"
