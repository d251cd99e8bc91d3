// The module's log helpers: one record of the platform log per call. Callers pass JV_LOG_HERE (their
// source file's name, line and function) for the first three arguments; level 2 for assertions,
// performance summaries and crash reports, 3 for traces.
#pragma once

#include <windows.h>
#include <stdarg.h>

#include "jv/JvString.h"
#include "mirrane/JvLog.h"

// The levels the module writes at.
const int kFqLogAssert = 2;
const int kFqLogTrace = 3;

void LogPrintf(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR category, LPCWSTR format, ...);

// The format takes exactly one argument, the text ("%s"): percent signs in the text stay as they are.
void LogString(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR category, LPCWSTR format,
               CJvStringW text);

// The record LogPrintfV hands to the platform log.
struct tagLogObj;
void FqFillLogRecord(tagLogObj &record, LPCWSTR file, int line, LPCWSTR func, int level);

void LogPrintfV(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR category, LPCWSTR format,
                va_list args);
