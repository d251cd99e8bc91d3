// Hand-written twin of fqrichedit.idl: the rich edit structures come from the system header.
#pragma once
#include "fqbase.h"
#include <richedit.h>
