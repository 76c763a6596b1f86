// A benchmark that finds the root's header by a relative path.
#include "../code/Main.h"
