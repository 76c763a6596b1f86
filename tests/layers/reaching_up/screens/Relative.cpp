// Relative, from beside the file.
#include "../code/Main.h"
