// Interface ids that the element code asks objects for before their interfaces are declared here
// (frames, controls and triggers are declared with their own classes).
#pragma once

#include <windows.h>

#include "runtime/FqGuid.h"

constexpr GUID kIidFqFrame = FqGuid("A5DFF81A-B003-4967-A286-87EB38041C7C");
constexpr GUID kIidFqControl = FqGuid("0BFBD0C8-507B-46DC-BC8C-D68AF3BAF298");
constexpr GUID kIidFqTriggerBase = FqGuid("84B1812A-F064-453B-B48D-5B61399DAE45");
