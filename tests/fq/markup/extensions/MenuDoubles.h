// Doubles of the menu family for the menu extension logic: a native menu and its items, a popup menu
// and its entries. Each records what the logic does to it; events are fired by the tests.
#pragma once

#include <vector>

#include "atl/ComCoClass.h"
#include "atl/ComObject.h"
#include "atl/ComObjectRoot.h"
#include "elements/controls/CFqCoControl.h"
#include "markup/extensions/FqExtPeerIds.h"
#include "markup/extensions/FqExtPeerViews.h"

// The framework's fallback factory serves the menu family's creation keys with these doubles.
void InstallMenuDoubles();
void RemoveMenuDoubles();

template <class T, class I>
atl::CComPtr<I> NewDouble(T **object = nullptr)
{
    atl::CComObject<T> *made = nullptr;
    atl::CComObject<T>::CreateInstance(&made);
    if (object)
        *object = made;
    return atl::CComPtr<I>(static_cast<I *>(made));
}

#define FQ_TEST_CONTROL_BODY(cls)                                                  \
    cls() { m_impl.SetOwner(static_cast<IFqControl *>(this)); }                   \
    CFqControl &GetImpl() { return m_impl; }                                       \
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); } \
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }    \
                                                                                   \
private:                                                                           \
    CFqControl m_impl;                                                             \
                                                                                   \
public:

class TestMenu : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                 public atl::CComCoClass<TestMenu>,
                 public IFqControlImpl<TestMenu, IFqMenu, &IID_IFqMenu>,
                 public IFqMsgHookSupporterImpl<TestMenu>,
                 public IFqEventSupporterImpl<TestMenu> {
public:
    BEGIN_COM_MAP(TestMenu)
        COM_INTERFACE_ENTRY(IFqMenu)
        COM_INTERFACE_ENTRY2(IFqControl, IFqMenu)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqMenu)
        COM_INTERFACE_ENTRY2(IFqElement, IFqMenu)
        COM_INTERFACE_ENTRY2(IDispatch, IFqMenu)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
    END_COM_MAP()
    FQ_TEST_CONTROL_BODY(TestMenu)

    int popups = 0;
    std::vector<atl::CComPtr<IFqElement>> items;
    STDMETHOD(CreatePopupMenu)() override { ++popups; return S_OK; }
    STDMETHOD(AddItem)(IFqElement *item) override
    {
        if (!item)
            return E_INVALIDARG;
        items.emplace_back(item);
        return S_OK;
    }
    STDMETHOD(CreateMenu)() override { return E_NOTIMPL; }
    STDMETHOD(CreateMenuItem)(IFqElement **) override { return E_NOTIMPL; }
    STDMETHOD(Reserved)(IFqElement *, void *) override { return E_NOTIMPL; }
    STDMETHOD(FindItem)(UINT, IFqElement **) override { return E_NOTIMPL; }
    STDMETHOD(GetMenuItemID)(int, UINT *) override { return E_NOTIMPL; }
    STDMETHOD(DeleteMenu)(UINT) override { return E_NOTIMPL; }
    STDMETHOD(GetMenuItemCount)(int *) override { return E_NOTIMPL; }
    STDMETHOD(TrackPopup)(IFqFrame *, int, int) override { return E_NOTIMPL; }
    STDMETHOD(GetSubMenu)(int, IFqFrame **) override { return E_NOTIMPL; }
    STDMETHOD(BuildMenu)() override { return E_NOTIMPL; }
    STDMETHOD(AddCommandListener)(IUnknown *) override { return E_NOTIMPL; }
    STDMETHOD(UpdateItem)(UINT, IJvData *) override { return E_NOTIMPL; }
    STDMETHOD(get_popupMenu)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_popupMenu)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_textScalingBkColor)(DWORD *) override { return E_NOTIMPL; }
    STDMETHOD(put_textScalingBkColor)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(get_imageScalingBkColor)(DWORD *) override { return E_NOTIMPL; }
    STDMETHOD(put_imageScalingBkColor)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetImageScalingSize)(int *, int *) override { return E_NOTIMPL; }
    STDMETHOD(SetImageScalingSize)(int, int) override { return E_NOTIMPL; }
    STDMETHOD(get_heightColor)(DWORD *) override { return E_NOTIMPL; }
    STDMETHOD(put_heightColor)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(get_arrowTexture)(BSTR *) override { return E_NOTIMPL; }
    STDMETHOD(put_arrowTexture)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_checkTexture)(BSTR *) override { return E_NOTIMPL; }
    STDMETHOD(put_checkTexture)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(put_selectedBackground)(IFqDraw *) override { return E_NOTIMPL; }
    STDMETHOD(put_seperator)(IFqDraw *) override { return E_NOTIMPL; }
    STDMETHOD(GetHMENU)(HMENU *) override { return E_NOTIMPL; }
    STDMETHOD(get_menuRaiseEvent)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_menuRaiseEvent)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_trackFlags)(UINT *) override { return E_NOTIMPL; }
    STDMETHOD(put_trackFlags)(UINT) override { return E_NOTIMPL; }
    STDMETHOD(get_menuWidth)(int *) override { return E_NOTIMPL; }
    STDMETHOD(put_menuWidth)(int) override { return E_NOTIMPL; }
};

class TestMenuItem : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                     public atl::CComCoClass<TestMenuItem>,
                     public IFqElementImpl<TestMenuItem, FqMenuItemView, &kIidFqMenuItem>,
                     public IFqEventSupporterImpl<TestMenuItem> {
public:
    BEGIN_COM_MAP(TestMenuItem)
        COM_INTERFACE_ENTRY_IID(kIidFqMenuItem, FqMenuItemView)
        COM_INTERFACE_ENTRY_IID(IID_IFqElement, FqMenuItemView)
        COM_INTERFACE_ENTRY_IID(IID_IDispatch, FqMenuItemView)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
    END_COM_MAP()
    TestMenuItem() : m_events(&m_impl) { m_impl.SetOwner(static_cast<FqMenuItemView *>(this)); }
    CFqElement &GetImpl() { return m_impl; }
    CFqEventSupporter &GetEventSupporter() { return m_events; }

    atl::CComPtr<IFqMenu> subMenu;
    STDMETHOD(put_subMenu)(IFqMenu *menu) override
    {
        subMenu = menu;
        return S_OK;
    }

private:
    CFqElement m_impl;
    CFqElementEventSupporter m_events;
};

class TestMenuItemEx : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<TestMenuItemEx>,
                       public IFqControlImpl<TestMenuItemEx, FqMenuItemExView, &kIidFqMenuItemEx>,
                       public IFqMsgHookSupporterImpl<TestMenuItemEx>,
                       public IFqEventSupporterImpl<TestMenuItemEx> {
public:
    BEGIN_COM_MAP(TestMenuItemEx)
        COM_INTERFACE_ENTRY_IID(kIidFqMenuItemEx, FqMenuItemExView)
        COM_INTERFACE_ENTRY_IID(IID_IFqControl, FqMenuItemExView)
        COM_INTERFACE_ENTRY_IID(IID_IFqFrame, FqMenuItemExView)
        COM_INTERFACE_ENTRY_IID(IID_IFqElement, FqMenuItemExView)
        COM_INTERFACE_ENTRY_IID(IID_IDispatch, FqMenuItemExView)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
    END_COM_MAP()
    FQ_TEST_CONTROL_BODY(TestMenuItemEx)

    atl::CComPtr<IFqElement> subMenu;
    STDMETHOD(put_subMenu)(IFqElement *menu) override
    {
        subMenu = menu;
        return S_OK;
    }
};

class TestMenuEx : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                   public atl::CComCoClass<TestMenuEx>,
                   public IFqControlImpl<TestMenuEx, FqMenuExView, &kIidFqMenuEx>,
                   public IFqMsgHookSupporterImpl<TestMenuEx>,
                   public IFqEventSupporterImpl<TestMenuEx> {
public:
    BEGIN_COM_MAP(TestMenuEx)
        COM_INTERFACE_ENTRY_IID(kIidFqMenuEx, FqMenuExView)
        COM_INTERFACE_ENTRY_IID(IID_IFqControl, FqMenuExView)
        COM_INTERFACE_ENTRY_IID(IID_IFqFrame, FqMenuExView)
        COM_INTERFACE_ENTRY_IID(IID_IFqElement, FqMenuExView)
        COM_INTERFACE_ENTRY_IID(IID_IDispatch, FqMenuExView)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
    END_COM_MAP()
    FQ_TEST_CONTROL_BODY(TestMenuEx)

    std::vector<atl::CComPtr<IFqElement>> entries; // added
    STDMETHOD(CreateMenuItem)(IFqElement **entry) override
    {
        if (!entry)
            return E_INVALIDARG;
        atl::CComPtr<IFqElement> made = NewDouble<TestMenuItemEx, IFqElement>();
        made->AttachTo(static_cast<IFqControl *>(this), nullptr);
        *entry = made.Detach();
        return S_OK;
    }
    STDMETHOD(AddMenuItem)(IFqElement *entry) override
    {
        entries.emplace_back(entry);
        return S_OK;
    }
};
