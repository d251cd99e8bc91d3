// Built on the C form of the interface so that only the few operations in use need bodies.
#define CINTERFACE
#define COBJMACROS
#include "WinMenuFake.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FqMenu.h"

namespace {

// Implements just enough of IFqMenu by hand for a test to walk a menu tree without the real
// element. An object is a FakeMenu whose first member points at one shared function table, so the
// interface pointer and the FakeMenu pointer are the same address and Self converts between them.
// Items pair an id with an optional submenu on which the list holds a reference; Release and
// FakeMenuClear give those references back.
struct FakeMenu {
    IFqMenuVtbl *lpVtbl;
    LONG refs;
    HMENU handle;
    std::vector<std::pair<UINT, IFqFrame *>> items;
    int dispatches;
};

FakeMenu *Self(void *p)
{
    return static_cast<FakeMenu *>(p);
}

// Fills the table slots that get no body of their own. Calls arrive through other signatures,
// which works because it aborts and so does not return to the caller.
void STDMETHODCALLTYPE Unexpected()
{
    std::fprintf(stderr, "menu stand-in: an operation it does not answer was called\n");
    std::abort();
}

HRESULT STDMETHODCALLTYPE QueryInterface(IFqMenu *This, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IFqElement) ||
        IsEqualIID(iid, IID_IFqFrame) || IsEqualIID(iid, IID_IFqControl) || IsEqualIID(iid, IID_IFqMenu)) {
        *out = This;
        InterlockedIncrement(&Self(This)->refs);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE AddRef(IFqMenu *This)
{
    return static_cast<ULONG>(InterlockedIncrement(&Self(This)->refs));
}

ULONG STDMETHODCALLTYPE Release(IFqMenu *This)
{
    FakeMenu *self = Self(This);
    LONG refs = InterlockedDecrement(&self->refs);
    // The last reference gives back the submenu references before the object goes. The count is
    // returned from a local because self is gone by then.
    if (refs == 0) {
        for (auto &item : self->items) {
            if (item.second)
                IFqFrame_Release(item.second);
        }
        delete self;
    }
    return static_cast<ULONG>(refs);
}

HRESULT STDMETHODCALLTYPE IsValid(IFqMenu *This, BOOL *valid)
{
    ++Self(This)->dispatches;
    if (valid)
        *valid = FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE GetMenuItemCount(IFqMenu *This, int *count)
{
    *count = static_cast<int>(Self(This)->items.size());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE GetMenuItemID(IFqMenu *This, int position, UINT *id)
{
    FakeMenu *self = Self(This);
    // An out-of-range position fails and leaves *id as it was.
    if (position < 0 || position >= static_cast<int>(self->items.size()))
        return E_FAIL;
    // Popup items have no command id.
    *id = self->items[position].second ? static_cast<UINT>(-1) : self->items[position].first;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE GetSubMenu(IFqMenu *This, int position, IFqFrame **frame)
{
    FakeMenu *self = Self(This);
    *frame = nullptr;
    if (position < 0 || position >= static_cast<int>(self->items.size()) || !self->items[position].second)
        return E_FAIL;
    *frame = self->items[position].second;
    // The caller gets a reference of its own, apart from the one the item list holds.
    IFqFrame_AddRef(*frame);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE GetHMENU(IFqMenu *This, HMENU *menu)
{
    *menu = Self(This)->handle;
    return S_OK;
}

IFqMenuVtbl *Table()
{
    static IFqMenuVtbl table;
    static bool made = false;
    if (!made) {
        // The table is filled as an array of pointers first; the named slots have to be set after
        // this loop or it would overwrite them.
        void **slots = reinterpret_cast<void **>(&table);
        for (size_t i = 0; i < sizeof(table) / sizeof(void *); ++i)
            slots[i] = reinterpret_cast<void *>(&Unexpected);
        table.QueryInterface = QueryInterface;
        table.AddRef = AddRef;
        table.Release = Release;
        table.IsValid = IsValid;
        table.GetMenuItemCount = GetMenuItemCount;
        table.GetMenuItemID = GetMenuItemID;
        table.GetSubMenu = GetSubMenu;
        table.GetHMENU = GetHMENU;
        made = true;
    }
    return &table;
}

} // namespace

IFqFrame *NewFakeMenu(HMENU handle)
{
    FakeMenu *menu = new FakeMenu{Table(), 1, handle, {}, 0};
    return reinterpret_cast<IFqFrame *>(menu);
}

void FakeMenuAddItem(IFqFrame *menu, UINT id, IFqFrame *sub)
{
    if (sub)
        IFqFrame_AddRef(sub);
    Self(menu)->items.push_back(std::make_pair(id, sub));
}

void FakeMenuClear(IFqFrame *menu)
{
    // Swapping first empties the object before any Release runs. With two fakes holding each
    // other, a release can come back and end this very object, and the loop then still walks a
    // local vector.
    std::vector<std::pair<UINT, IFqFrame *>> items;
    items.swap(Self(menu)->items);
    for (auto &item : items) {
        if (item.second)
            IFqFrame_Release(item.second);
    }
}

int FakeMenuDispatches(IFqFrame *menu)
{
    return Self(menu)->dispatches;
}
