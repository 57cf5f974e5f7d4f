// CAreaObject: the base of every object placed on an area (declared in area/objects/AreaObject.h).
#pragma once

#include "area/objects/AreaObject.h"
