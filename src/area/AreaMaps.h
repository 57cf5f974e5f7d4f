// The area's two grids: CAreaSearchMap (walkability) and CAreaVisionMap (explored and seen), both in navigation/.
#pragma once

#include "area/navigation/SearchMap.h"
#include "area/navigation/VisionMap.h"
