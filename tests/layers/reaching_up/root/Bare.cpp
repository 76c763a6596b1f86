// A bare name is looked for beside the file first: root's own Main.h here, not code's.
#include "Main.h"
