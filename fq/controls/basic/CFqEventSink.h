// Moved to the element base, which the markup layer shares; kept so includes from this folder still work.
#pragma once

#include "elements/base/CFqEventSink.h"
