// The resource type codes with their extensions, and the factory that makes the object class of a type.
#pragma once

#include <cstdint>

class CResource;

// The lower-case extension of a type code, or "" for a code outside the table.
const char* dimmExtensionFromType(int32_t type);
// The code of an extension (case-insensitive, exact), or 0.
int32_t dimmTypeFromExtension(const char* extension);

// Makes a new, empty object of the class that serves `type`. The application
// may install its own factory (it handles its game types and hands the rest
// to dimmCreateBaseResObject); null restores the built-in one, which maps
// every type this library knows.
using ResourceFactory = CResource* (*)(int32_t type);
void dimmSetResourceFactory(ResourceFactory factory);
CResource* dimmCreateResObject(int32_t type);
CResource* dimmCreateBaseResObject(int32_t type);
