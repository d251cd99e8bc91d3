// The wizard's place for the page that chooses between quick install, version update and patches: its template and the common page behaviour; the
// page's own controls and handlers come with the content pages.
#pragma once

#include "CCommonPageBase.h"
#include "WizardResource.h"

class CPPPageModeSelect : public CCommonPageBase
{
public:
    CPPPageModeSelect() : CCommonPageBase(IDD_PAGE_MODESELECT, 0) {}
};
