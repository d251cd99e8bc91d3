// The radio button group: check buttons stacked by a stack panel that always fills the group, kept
// to at most one checked by a mutual-exclusion logic; the newly checked item is reported by name.
// Items come from a markup array or are check buttons attached to the group. The group is a tab group
// whose focus moves item by item; the arrow keys move the selection with the focus, as radio buttons do.
#pragma once

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "jv/JvString.h"
#include "elements/base/CFqEventSinkMap.h"
#include "FqCheckButton.h"
#include "FqCheckable.h"
#include "FqLayout.h"

enum FQ_RADIOGROUP_EVENT {
    FQEVT_RADIOITEMCHECKED = 640, // "strName": the element name of the item that became checked
};

class CFqRadioButtonGroup : public CFqControl {
public:
    CFqRadioButtonGroup();
    ~CFqRadioButtonGroup();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT AddAttached(IFqElement *element, IJvData *attachParam) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    // The item before / after the control among the items (the first one met for a null control).
    HRESULT NavigateFocus(IFqControl *current, IFqControl **previous) override;
    HRESULT GetNextChildControl(IFqControl *current, IFqControl **next) override;

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    HRESULT get_checkedItem(BSTR *name);
    HRESULT put_checkedItem(BSTR name);
    HRESULT get_items(IJvArray **) { return E_NOTIMPL; } // the items are read once, not kept
    HRESULT put_items(IJvArray *items);
    HRESULT get_itemMargin(RECT *margin);
    HRESULT put_itemMargin(int left, int top, int right, int bottom);
    HRESULT get_itemConfig(BSTR *config);
    HRESULT put_itemConfig(BSTR config);
    HRESULT get_orientation(int *orientation);
    HRESULT put_orientation(int orientation);

    IFqStackPanel *GetPanel() { return m_panel; } // borrowed

private:
    HRESULT AddItem(IFqElement *element);
    HRESULT OnItemCheckChanged(int eventId, IFqEventSupporter *sender, IJvData *args);
    // The panel's children that are check buttons, in order.
    std::vector<atl::CComPtr<IFqCheckButton>> Items();
    HRESULT Neighbour(IFqControl *current, bool forward, IFqControl **out);
    // An arrow key on an item: the selection and the focus move to the item before or after it.
    bool OnItemArrow(IFqFrame *target, tagBaseArg *record);

    atl::CComPtr<IFqMutexLogic> m_logic;
    atl::CComPtr<IFqStackPanel> m_panel;
    CJvBSTR m_itemConfig;
    RECT m_itemMargin;
    CFqEventSinkMap<CFqRadioButtonGroup> m_sinks;
};
