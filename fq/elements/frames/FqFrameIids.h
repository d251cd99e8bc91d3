// Interface ids the frame code asks objects for before those interfaces are declared here (windows,
// menus and panels are declared with their own classes).
#pragma once

#include <windows.h>

#include "runtime/FqGuid.h"

constexpr GUID kIidFqWin = FqGuid("070D8469-C7A1-489A-ADCD-B234CE528731");
constexpr GUID kIidFqMenuWindow = FqGuid("5FABB7E5-75CC-4306-857C-06492B3F626C");
