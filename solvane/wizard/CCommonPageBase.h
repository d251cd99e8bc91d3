// The base of every wizard page: fixed size and place in the sheet, the wizard's light background and
// transparent static texts. Pages refuse the sheet's own Back, Next, Finish and Cancel processing; their
// buttons only call the wizard or a workflow.
#pragma once

#include "mfc/CGdi.h"
#include "mfc/CPropertySheet.h"

class CNqUpdateUICenter;

class CCommonPageBase : public CPropertyPage
{
    DECLARE_DYNAMIC(CCommonPageBase)
public:
    CCommonPageBase();
    CCommonPageBase(UINT templateId, UINT captionId);
    ~CCommonPageBase() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override { return -1; }
    LRESULT OnWizardNext() override { return -1; }
    BOOL OnWizardFinish() override { return FALSE; }
    BOOL OnQueryCancel() override { return FALSE; }

protected:
    // The wizard that holds this page (borrowed), or null.
    CNqUpdateUICenter* GetWizard() const;
    // A page's own Cancel handling runs only while the wizard is shown and this page (or none) is active.
    BOOL IsCancelAllowed() const;
    // Sets a bold copy of the dialog font, 13 pixels high, made once per page, on the page's first line.
    void SetBoldLine(int id);
    // Places the page's items for a client area of cx by cy; called at every size change.
    virtual void Layout(int cx, int cy) {}
    // Layout for the current client area.
    void LayoutNow();
    void SetKeyedText(int id, LPCWSTR key);
    void PlaceItem(int id, int x, int y, int cx, int cy);
    void MoveItem(int id, int x, int y);

    BOOL OnEraseBkgnd(CDC* pDC);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnSize(UINT type, int cx, int cy);

    CBrush m_backgroundBrush;
    CFont m_bold;

    DECLARE_MESSAGE_MAP()
};
