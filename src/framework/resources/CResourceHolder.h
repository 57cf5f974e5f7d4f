// The resource holder of one fixed type (declared with the resource object).
#pragma once

#include "framework/resources/CResource.h"
