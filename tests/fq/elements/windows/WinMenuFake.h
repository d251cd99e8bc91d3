// A stand-in of the native menu element for the reflection tests: answers the menu operations the
// owner-draw search uses (item count, item id, submenu, menu handle) and counts the dispatches that
// reach it. Any other operation ends the test run.
#pragma once

#include <windows.h>

struct IFqFrame;

// A new stand-in for the menu handle, with one reference.
IFqFrame *NewFakeMenu(HMENU handle);
// Appends an item: a command item with its id when sub is null, else a popup item opening sub (which
// the stand-in holds a reference on).
void FakeMenuAddItem(IFqFrame *menu, UINT id, IFqFrame *sub);
// Releases the items (breaks reference cycles between stand-ins).
void FakeMenuClear(IFqFrame *menu);
// How many frame messages were dispatched to the stand-in (dispatch asks its target first whether it
// is valid; the stand-in says no, so nothing goes further).
int FakeMenuDispatches(IFqFrame *menu);
