// Indented.
   #include "code/Main.h"
