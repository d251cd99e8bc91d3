// Hand-written twin of fqbase.idl: the base types come from the Windows headers.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <oaidl.h>
#include <oleidl.h>
#include <servprov.h>
