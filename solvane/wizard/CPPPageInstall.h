// The wizard's place for the install page: its template and the common page behaviour; the
// page's own controls and handlers come with the content pages.
#pragma once

#include "CCommonPageBase.h"
#include "WizardResource.h"

class CPPPageInstall : public CCommonPageBase
{
public:
    CPPPageInstall() : CCommonPageBase(IDD_PAGE_INSTALL, 0) {}
};
