// Doubles of the popup menu family for the menu extension logic: a popup menu and its entries. Each
// records what the logic does to it; events are fired by the tests.
#pragma once

#include <vector>

#include "atl/ComCoClass.h"
#include "atl/ComObject.h"
#include "atl/ComObjectRoot.h"
#include "elements/controls/CFqCoControl.h"
#include "markup/extensions/FqExtPeerIds.h"
#include "markup/extensions/FqExtPeerViews.h"

// The framework's fallback factory serves the popup menu family's creation keys with these doubles.
void InstallMenuDoubles();
// Sets the factory to null; a factory that was in place before InstallMenuDoubles does not come
// back.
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

// Use it once, inside the class body: it supplies the default constructor, the getters and the
// private m_impl. It ends in "public:", so members written after it stay reachable for the tests.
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

// An entry whose control behaviour comes from the implementation templates working on m_impl. Only
// setting the submenu is overridden, to keep what was set.
class TestMenuItemEx : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<TestMenuItemEx>,
                       public IFqControlImpl<TestMenuItemEx, FqMenuItemExView, &kIidFqMenuItemEx>,
                       public IFqMsgHookSupporterImpl<TestMenuItemEx>,
                       public IFqEventSupporterImpl<TestMenuItemEx> {
public:
    // The control, frame, element and dispatch ids all lead to the same FqMenuItemExView base. An
    // interface has to be listed here to be found by QueryInterface; inheriting it is not enough.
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
        // Holds a reference to the menu. A second call replaces the first menu, and null clears
        // it.
        subMenu = menu;
        return S_OK;
    }
};

// A popup menu that makes entry doubles and lists the ones added to it. Making and adding are
// separate steps, so a test can tell an entry that was only created from one that was really put
// in the menu.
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
        // The entry gets this menu as its parent before it is handed out, but it enters the
        // entries list only through AddMenuItem.
        made->AttachTo(static_cast<IFqControl *>(this), nullptr);
        *entry = made.Detach();
        return S_OK;
    }
    STDMETHOD(AddMenuItem)(IFqElement *entry) override
    {
        // Appends in call order and filters nothing, so a repeated or null entry shows up in the
        // list as well.
        entries.emplace_back(entry);
        return S_OK;
    }
};
