// The wizard's place for the download page: its template and the common page behaviour; the
// page's own controls and handlers come with the content pages.
#pragma once

#include "CCommonPageBase.h"
#include "WizardResource.h"

class CPPPageDownloading : public CCommonPageBase
{
public:
    CPPPageDownloading() : CCommonPageBase(IDD_PAGE_DOWNLOADING, 0) {}
};
