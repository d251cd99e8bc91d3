// What the out-of-process browser element offers its callback objects. The callbacks hold their owner
// as a plain pointer the element clears when it goes, so a late call from Velkin does nothing.
#pragma once

#include <windows.h>

struct IFqOPPageWindowOwner {
    // A message of the page window in Velkin, before the page handles it.
    virtual void OnPageWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT *handled) = 0;

protected:
    ~IFqOPPageWindowOwner() = default;
};

struct IFqOPScriptErrorOwner {
    virtual void OnPageScriptError() = 0;

protected:
    ~IFqOPScriptErrorOwner() = default;
};
