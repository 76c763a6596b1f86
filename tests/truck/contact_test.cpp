#include "TruckWorld.h"
