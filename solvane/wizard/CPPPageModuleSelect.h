// The wizard's place for the package selection page: its template and the common page behaviour; the
// page's own controls and handlers come with the content pages.
#pragma once

#include "CCommonPageBase.h"
#include "WizardResource.h"

class CPPPageModuleSelect : public CCommonPageBase
{
public:
    CPPPageModuleSelect() : CCommonPageBase(IDD_PAGE_MODULESELECT, 0) {}
};
