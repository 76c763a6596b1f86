// Spaced after the hash.
#  include "code/Main.h"
