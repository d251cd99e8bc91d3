// The COM class layer in one include (everything is in namespace atl; link target "atl").
//
// A COM server DLL:
//     class CFqCoThing : public CComObjectRootEx<CComMultiThreadModel>,
//                        public CComCoClass<CFqCoThing, &CLSID_FqCoThing>,
//                        public IDispatchImpl<IFqThing, &IID_IFqThing>  // or plain interfaces
//     {
//     public:
//         DECLARE_REGISTRY(L"JvFq.CFqCoThing.1", L"JvFq.CFqCoThing", L"CFqCoThing Object")
//         BEGIN_COM_MAP(CFqCoThing)
//             COM_INTERFACE_ENTRY(IFqThing)
//             COM_INTERFACE_ENTRY(IDispatch)
//         END_COM_MAP()
//         HRESULT FinalConstruct();   // optional
//         void FinalRelease();        // optional
//         static void WINAPI ObjectMain(bool starting);  // optional class hook
//     };
//     BEGIN_OBJECT_MAP(ObjectMap)
//         OBJECT_ENTRY(CLSID_FqCoThing, CFqCoThing)
//     END_OBJECT_MAP()
//     CComModule _Module(ObjectMap, &LIBID_FqProxyLib);   // after the map, in the same file
//     BOOL WINAPI DllMain(...)           attach: return CComModule::IsInitFailed() ? FALSE : TRUE
//     STDAPI DllGetClassObject(...)      return _Module.DllGetClassObject(clsid, riid, ppv);
//     STDAPI DllCanUnloadNow()           return _Module.DllCanUnloadNow();
//     STDAPI DllRegisterServer()         return _Module.DllRegisterServer();
//     STDAPI DllUnregisterServer()       return _Module.DllUnregisterServer();
// exported through a .def file with -Wl,--kill-at; the type library is embedded with
// fq_embed_typelib(<target> <tlb> ID 1 LANGUAGE 2052).
//
// Objects outside the map: CComObject<T>::CreateInstance(&p) (reference count 0, take the first
// reference yourself) or T::CreateInstance(&pInterface) for CComCoClass classes.
//
// A window object:
//     class CMyWnd : public CWindowImpl<CMyWnd> {               // traits: CControlWinTraits
//     public:
//         DECLARE_WND_CLASS(L"JvFqbase")
//         BEGIN_MSG_MAP(CMyWnd)
//             MESSAGE_HANDLER(WM_PAINT, OnPaint)
//         END_MSG_MAP()
//         void OnFinalMessage(HWND) override { delete this; }
//     };
// Create(parent, &rect, name, style, exStyle, idOrMenu, param) or SubclassWindow(hwnd); a class may
// instead override ProcessWindowMessage itself. See WindowImplBase.h for the lifetime rules.
#pragma once
#include "atl/ComAggObject.h"
#include "atl/ComBSTR.h"
#include "atl/ComClassFactory.h"
#include "atl/ComCoClass.h"
#include "atl/ComContainedObject.h"
#include "atl/ComCreator.h"
#include "atl/ComCriticalSection.h"
#include "atl/ComInterfaceMap.h"
#include "atl/ComModule.h"
#include "atl/ComObject.h"
#include "atl/ComObjectCached.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/ComRegistrar.h"
#include "atl/ComThreadModel.h"
#include "atl/ComTypeInfoHolder.h"
#include "atl/ComVariant.h"
#include "atl/ConnectionPoint.h"
#include "atl/DispatchImpl.h"
#include "atl/MessageMap.h"
#include "atl/ObjectMap.h"
#include "atl/Window.h"
#include "atl/WindowImpl.h"
#include "atl/WindowImplBase.h"
#include "atl/WinTraits.h"
#include "atl/WndClassInfo.h"
#include "atl/WndProcThunk.h"
