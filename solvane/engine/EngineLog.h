// The engine's log writers: one record per call to the platform log.
#pragma once

#include <windows.h>
#include <stdarg.h>

#include "mirrane/JvLog.h"

// file, line, func: JV_LOG_HERE. level: 2 assertions, 3 progress; module: "Autoupdate", "AutoUpdate", "Assert" ...
void LogWriteV(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR module, LPCWSTR format, va_list args);
void LogWrite(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR module, LPCWSTR format, ...);
