// A small ActiveX control of our own for the site tests: windowless (or, as another class, windowed),
// it draws a solid colour (its ambient back colour when the site's host answers one), takes input
// through its windowless in-place object, fires a Clicked(x, y) event to its connection point and asks
// its site for repaints. As a fourth class it answers the Flash control's interface by member name
// (WMode, Movie, Play, BackgroundColor, SetVariable, TCallFrame), standing in for the Flash control
// that these machines lack.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"

enum class TestControlKind { Windowless, Windowed, NoClassInfo, Flash };

extern const CLSID CLSID_TestWindowlessControl;
extern const CLSID CLSID_TestWindowedControl;
extern const CLSID CLSID_TestNoClassInfoControl;
extern const CLSID CLSID_TestFlashControl;
// The control's outgoing dispinterface; DISPID 1 is Clicked(x, y).
extern const IID DIID_TestControlEvents;
const DISPID kTestClickedEvent = 1;
const COLORREF kTestControlColor = RGB(0, 160, 0);

class TestControl : public IOleObject,
                    public IOleInPlaceObjectWindowless,
                    public IViewObjectEx,
                    public IProvideClassInfo2,
                    public IConnectionPointContainer,
                    public IConnectionPoint,
                    public IOleControl,
                    public IDispatch {
public:
    explicit TestControl(TestControlKind kind);
    virtual ~TestControl();

    // What the tests look at.
    TestControlKind kind;
    atl::CComPtr<IOleClientSite> site;
    SIZEL extent = {};
    RECT position = {};
    RECT clip = {};
    int objectRectsCalls = 0;
    bool windowless = false;
    bool active = false;
    int closeCalls = 0;
    int draws = 0;
    COLORREF color = kTestControlColor;
    HWND window = nullptr;
    std::vector<UINT> messages;
    std::wstring wmode, movie;
    int plays = 0;
    long backgroundColor = 0x00FFFFFF;
    std::vector<std::wstring> variables; // "name=value" per SetVariable
    std::vector<std::wstring> frameCalls; // "target:frame" per TCallFrame
    // Asks the site for a repaint, as a control whose picture changed does.
    void RequestRepaint();
    // Reads the ambient back colour from the site.
    void ReadAmbient();

    // The most recently created control of this process, and how many are alive.
    static TestControl *last;
    static int alive;

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override;

    // IOleObject
    STDMETHOD(SetClientSite)(IOleClientSite *clientSite) override;
    STDMETHOD(GetClientSite)(IOleClientSite **clientSite) override;
    STDMETHOD(SetHostNames)(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHOD(Close)(DWORD) override;
    STDMETHOD(SetMoniker)(DWORD, IMoniker *) override { return E_NOTIMPL; }
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker **) override { return E_NOTIMPL; }
    STDMETHOD(InitFromData)(IDataObject *, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetClipboardData)(DWORD, IDataObject **) override { return E_NOTIMPL; }
    STDMETHOD(DoVerb)(LONG verb, LPMSG, IOleClientSite *activeSite, LONG, HWND parent, LPCRECT rect) override;
    STDMETHOD(EnumVerbs)(IEnumOLEVERB **) override { return E_NOTIMPL; }
    STDMETHOD(Update)() override { return S_OK; }
    STDMETHOD(IsUpToDate)() override { return S_OK; }
    STDMETHOD(GetUserClassID)(CLSID *) override { return E_NOTIMPL; }
    STDMETHOD(GetUserType)(DWORD, LPOLESTR *) override { return E_NOTIMPL; }
    STDMETHOD(SetExtent)(DWORD aspect, SIZEL *size) override;
    STDMETHOD(GetExtent)(DWORD aspect, SIZEL *size) override;
    STDMETHOD(Advise)(IAdviseSink *, DWORD *) override { return E_NOTIMPL; }
    STDMETHOD(EnumAdvise)(IEnumSTATDATA **) override { return E_NOTIMPL; }
    STDMETHOD(GetMiscStatus)(DWORD, DWORD *status) override;
    STDMETHOD(SetColorScheme)(LOGPALETTE *) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject, IOleInPlaceObjectWindowless
    STDMETHOD(GetWindow)(HWND *out) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(InPlaceDeactivate)() override;
    STDMETHOD(UIDeactivate)() override { return S_OK; }
    STDMETHOD(SetObjectRects)(LPCRECT position, LPCRECT clip) override;
    STDMETHOD(ReactivateAndUndo)() override { return E_NOTIMPL; }
    STDMETHOD(OnWindowMessage)(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;
    STDMETHOD(GetDropTarget)(IDropTarget **) override { return E_NOTIMPL; }

    // IViewObject, IViewObject2, IViewObjectEx
    STDMETHOD(Draw)(DWORD aspect, LONG, void *, DVTARGETDEVICE *, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                    BOOL(STDMETHODCALLTYPE *)(ULONG_PTR), ULONG_PTR) override;
    STDMETHOD(GetColorSet)(DWORD, LONG, void *, DVTARGETDEVICE *, HDC, LOGPALETTE **) override { return E_NOTIMPL; }
    STDMETHOD(Freeze)(DWORD, LONG, void *, DWORD *) override { return E_NOTIMPL; }
    STDMETHOD(Unfreeze)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetAdvise)(DWORD, DWORD, IAdviseSink *) override { return S_OK; }
    STDMETHOD(GetAdvise)(DWORD *, DWORD *, IAdviseSink **) override { return E_NOTIMPL; }
    STDMETHOD(GetExtent)(DWORD aspect, LONG, DVTARGETDEVICE *, LPSIZEL size) override { return GetExtent(aspect, size); }
    STDMETHOD(GetRect)(DWORD, LPRECTL) override { return E_NOTIMPL; }
    STDMETHOD(GetViewStatus)(DWORD *status) override;
    STDMETHOD(QueryHitPoint)(DWORD, LPCRECT, POINT, LONG, DWORD *) override { return E_NOTIMPL; }
    STDMETHOD(QueryHitRect)(DWORD, LPCRECT, LPCRECT, LONG, DWORD *) override { return E_NOTIMPL; }
    STDMETHOD(GetNaturalExtent)(DWORD, LONG, DVTARGETDEVICE *, HDC, DVEXTENTINFO *, LPSIZEL) override { return E_NOTIMPL; }

    // IProvideClassInfo2
    STDMETHOD(GetClassInfo)(ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetGUID)(DWORD kind, GUID *guid) override;

    // IConnectionPointContainer and its one connection point
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints **) override { return E_NOTIMPL; }
    STDMETHOD(FindConnectionPoint)(REFIID iid, IConnectionPoint **point) override;
    STDMETHOD(GetConnectionInterface)(IID *iid) override;
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer **container) override;
    STDMETHOD(Advise)(IUnknown *sink, DWORD *cookie) override;
    STDMETHOD(Unadvise)(DWORD cookie) override;
    STDMETHOD(EnumConnections)(IEnumConnections **) override { return E_NOTIMPL; }

    // IOleControl
    STDMETHOD(GetControlInfo)(CONTROLINFO *) override { return E_NOTIMPL; }
    STDMETHOD(OnMnemonic)(MSG *) override { return E_NOTIMPL; }
    STDMETHOD(OnAmbientPropertyChange)(DISPID) override;
    STDMETHOD(FreezeEvents)(BOOL) override { return S_OK; }

    // IDispatch: the Flash stand-in's members
    STDMETHOD(GetTypeInfoCount)(UINT *count) override;
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *names, UINT count, LCID, DISPID *ids) override;
    STDMETHOD(Invoke)(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *,
                      UINT *) override;

private:
    void Fire(int x, int y);

    ULONG m_refs = 0;
    atl::CComPtr<IDispatch> m_sink;
};

// Registers the four classes in this apartment for as long as it lives.
class TestControlClasses {
public:
    TestControlClasses();
    ~TestControlClasses();

private:
    std::vector<DWORD> m_cookies;
};
