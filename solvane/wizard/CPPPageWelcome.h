// The wizard's place for the welcome page (network check choice): its template and the common page behaviour; the
// page's own controls and handlers come with the content pages.
#pragma once

#include "CCommonPageBase.h"
#include "WizardResource.h"

class CPPPageWelcome : public CCommonPageBase
{
public:
    CPPPageWelcome() : CCommonPageBase(IDD_PAGE_WELCOME, 0) {}
};
