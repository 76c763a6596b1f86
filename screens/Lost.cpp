/*
 * Leaves its three buttons to the root's click handler through the base class.
 */
#include "screens/Lost.h"

Lost::Lost() : MenuScreen("Lost", {"restart", "moreg", "reset"}) {}
