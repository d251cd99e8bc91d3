// The class-library headers the engine is written on.
#pragma once

#include <windows.h>

#include "mfc/CString.h"
#include "mfc/CArray.h"
#include "mfc/CList.h"
#include "mfc/CMap.h"
