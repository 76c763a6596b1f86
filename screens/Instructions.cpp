/*
 * Passes three button names to the base class, which hooks them to the root.
 */
#include "screens/Instructions.h"

Instructions::Instructions() : MenuScreen("Instructions", {"backInstr", "playInstr", "moreg"}) {}
