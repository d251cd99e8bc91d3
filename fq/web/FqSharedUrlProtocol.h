// The process's one "jvfile:" protocol object, shared by every browser element (in process and out of
// process): each attached element takes one use, which registers the scheme once more (the protocol
// object counts its registrations); its destruction gives the use back, and the last one drops the
// object.
#pragma once

#include <windows.h>

#include "FqWeb.h"

namespace FqSharedUrlProtocol {

// Makes the object on the first use. True when this use registered the scheme (give it back later);
// false when the object or the registration failed (nothing to give back).
bool TakeUse();
void GiveBack();
// The object, borrowed; null while no element holds a use.
IIEUrlProtocol *Get();
int Uses();

} // namespace FqSharedUrlProtocol
