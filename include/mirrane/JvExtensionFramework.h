// The platform's extension framework: extension points by GUID on a core, the agents registered at
// them, the listeners told when agents come, go or ask for an update, the per-point logic that decides
// which agents form a point's list and in which order, the sort that orders items named by extension
// ids, and the extension services (a service GUID with the extensions that give agents for it) with
// the typed agent match that filters them.
//
// Points. An agent (IJvExtensionAgent, written by the extension's author) is registered at a point of
// the platform core (Util::Extension::RegisterAgent); one agent per extension id and point, a second
// registration replacing the first. IJvCore::GetExtensionPoint (slot 10) gives the point's
// IJvExtensionAgentPoint; IJvCore::Subscribe and Unsubscribe (slots 14, 15) take an
// IJvExtensionPointListener, told synchronously on the thread that registers, unregisters or updates.
//
// Order (the sort rules): an agent's configuration data (slot 9) may hold the integer "order"; agents
// with one come first, by ascending order; agents without one follow; equal keys keep registration
// order. A point's logic lists its agents in that order, and its sort compares two items by the
// extension ids their names carry (GUID text) the same way (answering whether one goes before the
// other); a name that is no registered extension of
// the point comes after every one that is, and two such names compare as texts.
//
// Logic. IJvExtensionLogic of a point keeps the list of agents it admitted and calls its sink
// (IJvExtensionLogicSink) for every change: Build asks the sink to add each agent in order (up to the
// limit), Clear to remove each admitted one, OnRegister adds a newcomer, OnUnregister removes a
// leaver, Update refreshes one agent; each call that changed something ends with the sink's list
// changed call. The sink's answer decides: an agent is admitted when the sink reports it added (or
// done, on a refresh); a sink that fails leaves the agent out and the list keeps working.
//
// Services. Util::Extension::AddServiceAgent enters an agent (any interface) of an extension for a
// service GUID; the platform core then serves that GUID (IJvCore::GetService) with an object answering
// IJvExtensionService (point 0: every extension of the service, in the order added) and
// IJvExtensionServiceList (the same filtered by an IJvExtensionAgentMatch). Its extensions answer
// IJvExtension and IJvExtensionInfo.
//
// Threads: the registries are locked; listeners, sinks and agents are called without a lock held. A
// logic or sort object belongs to the thread that uses it.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "jv/JvApi.h"
#include "jv/JvData.h"
#include "mirrane/JvExtension.h"

// What an extension of an extension service says of itself.
struct IJvExtensionInfo : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetExtensionId(GUID* pId) = 0;
    // The extension's configuration data (shared, not copied); S_FALSE and null when it has none.
    virtual HRESULT STDMETHODCALLTYPE GetConfigData(IJvData** ppConfig) = 0;
};
// {63710500-032E-429D-9C67-FB6508E6E0C8}
__CRT_UUID_DECL(IJvExtensionInfo, 0x63710500, 0x032E, 0x429D, 0x9C, 0x67, 0xFB, 0x65, 0x08, 0xE6, 0xE0, 0xC8)
#define IID_IJvExtensionInfo __uuidof(IJvExtensionInfo)

// Decides whether an extension belongs to a filtered list.
struct IJvExtensionAgentMatch : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Matches(IJvExtension* extension, BOOL* pMatches) = 0;
};
// {DFAAFC9B-9715-46B1-8A2F-6A5E5D8FCDDE}
__CRT_UUID_DECL(IJvExtensionAgentMatch, 0xDFAAFC9B, 0x9715, 0x46B1, 0x8A, 0x2F, 0x6A, 0x5E, 0x5D, 0x8F, 0xCD, 0xDE)
#define IID_IJvExtensionAgentMatch __uuidof(IJvExtensionAgentMatch)

// The list operation of an extension service: its extensions that the match admits (every one for a
// null match), as a list read by index (IJvExtensionPoint).
struct IJvExtensionServiceList : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE ListExtensions(IJvExtensionAgentMatch* match, IJvExtensionPoint** ppList) = 0;
};
// {D3F7351F-68EA-4FEE-90D2-8D632287D92B}
__CRT_UUID_DECL(IJvExtensionServiceList, 0xD3F7351F, 0x68EA, 0x4FEE, 0x90, 0xD2, 0x8D, 0x63, 0x22, 0x87, 0xD9, 0x2B)
#define IID_IJvExtensionServiceList __uuidof(IJvExtensionServiceList)

// The agent of one extension at one point. Slot numbers (after IDispatch's seven) are fixed.
struct IJvExtensionAgent : public IDispatch
{
    // 7: the point it is registered at (all zero before).
    virtual HRESULT STDMETHODCALLTYPE GetPointId(GUID* pPoint) = 0;
    // 8: the extension id; all zero means none.
    virtual HRESULT STDMETHODCALLTYPE GetExtensionId(GUID* pId) = 0;
    // 9: the extension's configuration data, with a reference; S_FALSE and null when it has none.
    virtual HRESULT STDMETHODCALLTYPE GetConfigData(IJvData** ppConfig) = 0;
    // 10: another interface of the agent (for example the framework module's element extension).
    virtual HRESULT STDMETHODCALLTYPE QueryExtension(const IID* iid, void** ppv) = 0;
    // 11: the name of the core the agent belongs to (empty: the platform core); the caller frees it.
    virtual HRESULT STDMETHODCALLTYPE GetCoreName(BSTR* pName) = 0;
};
// {AB54227C-1C16-4495-9FEA-BF066658E39A}
__CRT_UUID_DECL(IJvExtensionAgent, 0xAB54227C, 0x1C16, 0x4495, 0x9F, 0xEA, 0xBF, 0x06, 0x66, 0x58, 0xE3, 0x9A)
#define IID_IJvExtensionAgent __uuidof(IJvExtensionAgent)

// What IJvCore::GetExtensionPoint gives: the agents of one point in the sort order.
struct IJvExtensionAgentPoint : public IDispatch
{
    // 7, 8: the count and the agent at index, with a reference.
    virtual HRESULT STDMETHODCALLTYPE GetAgentCount(int* pCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAgentAt(int index, IJvExtensionAgent** ppAgent) = 0;
    // 9: the agent of an extension id; HRESULT_FROM_WIN32(ERROR_NOT_FOUND) when the point has none.
    virtual HRESULT STDMETHODCALLTYPE FindAgent(const GUID* extId, IJvExtensionAgent** ppAgent) = 0;
};
// {2544B7B2-BEEC-4141-99BA-072DE90B8A69}
__CRT_UUID_DECL(IJvExtensionAgentPoint, 0x2544B7B2, 0xBEEC, 0x4141, 0x99, 0xBA, 0x07, 0x2D, 0xE9, 0x0B, 0x8A, 0x69)
#define IID_IJvExtensionAgentPoint __uuidof(IJvExtensionAgentPoint)

// Told about the agents of a point it subscribed to (IJvCore::Subscribe). Results are not looked at.
struct IJvExtensionPointListener : public IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE OnExtensionRegister(IJvExtensionAgent* agent) = 0;   // 7
    virtual HRESULT STDMETHODCALLTYPE OnExtensionUnregister(IJvExtensionAgent* agent) = 0; // 8
    // 9: the extension asks for an update of the given type, with its data (may be null).
    virtual HRESULT STDMETHODCALLTYPE OnExtensionUpdate(IJvExtensionAgent* agent, LPCWSTR type, IJvData* info) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
    virtual void STDMETHODCALLTYPE Reserved11() = 0;
};
// {8D508E91-C7D2-4E9C-9BB0-2B56660D769D}
__CRT_UUID_DECL(IJvExtensionPointListener, 0x8D508E91, 0xC7D2, 0x4E9C, 0x9B, 0xB0, 0x2B, 0x56, 0x66, 0x0D, 0x76, 0x9D)
#define IID_IJvExtensionPointListener __uuidof(IJvExtensionPointListener)

// What a point's logic calls while it keeps its list. reserved arguments are 0.
struct IJvExtensionLogicSink : public IDispatch
{
    // 7: make the agent's item; *pAdded nonzero when one was made.
    virtual HRESULT STDMETHODCALLTYPE OnAddExtension(IJvExtensionAgent* agent, LONG_PTR reserved, int* pAdded) = 0;
    // 8: take the agent's item away.
    virtual HRESULT STDMETHODCALLTYPE OnRemoveExtension(IJvExtensionAgent* agent, LONG_PTR reserved) = 0;
    // 9: refresh the agent's item for an update of that kind; *pDone nonzero when the item exists after.
    virtual HRESULT STDMETHODCALLTYPE OnRefreshExtension(IJvExtensionAgent* agent, LPCWSTR kind, int value,
                                                         LONG_PTR reserved, int* pDone) = 0;
    // 10: the list changed.
    virtual HRESULT STDMETHODCALLTYPE OnListChanged(LONG_PTR reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;
    virtual void STDMETHODCALLTYPE Reserved12() = 0;
};
// {74BFDE80-CF67-4852-A0E0-1562AF640722}
__CRT_UUID_DECL(IJvExtensionLogicSink, 0x74BFDE80, 0xCF67, 0x4852, 0xA0, 0xE0, 0x15, 0x62, 0xAF, 0x64, 0x07, 0x22)
#define IID_IJvExtensionLogicSink __uuidof(IJvExtensionLogicSink)

// Commands of IJvExtensionLogic::Call.
enum JvExtensionLogicCommand {
    JVEXT_CALL_REBUILD = 1,      // clear the list, then build it again
    JVEXT_CALL_REFRESH_ALL = 2,  // refresh every admitted agent with the kind "default"
};

// The logic of one point (Util::Extension::CreateExtensionLogic). Slot numbers are fixed.
struct IJvExtensionLogic : public IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE GetPointId(GUID* pPoint) = 0;                // 7
    // 8, 9: the most agents admitted at once; -1 (the initial value): no limit.
    virtual HRESULT STDMETHODCALLTYPE SetLimit(int limit) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLimit(int* pLimit) = 0;
    // 10: the sink (a reference is kept; null drops it).
    virtual HRESULT STDMETHODCALLTYPE SetSink(IJvExtensionLogicSink* sink) = 0;
    // 11: nonzero lists the agents in descending sort order (from the next build on).
    virtual HRESULT STDMETHODCALLTYPE SetDescending(int descending) = 0;
    // 12: zero stops the list changed calls; nonzero (the initial value) makes them.
    virtual HRESULT STDMETHODCALLTYPE SetNotifyListChanged(int notify) = 0;
    // 13: the number of admitted agents.
    virtual HRESULT STDMETHODCALLTYPE GetCount(int* pCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE Build(LONG_PTR reserved) = 0;                 // 14
    virtual HRESULT STDMETHODCALLTYPE Clear(LONG_PTR reserved) = 0;                 // 15
    virtual HRESULT STDMETHODCALLTYPE OnRegister(IJvExtensionAgent* agent, LONG_PTR reserved) = 0;   // 16
    virtual HRESULT STDMETHODCALLTYPE OnUnregister(IJvExtensionAgent* agent, LONG_PTR reserved) = 0; // 17
    // 18: refresh the agent's item with the update's type as the kind.
    virtual HRESULT STDMETHODCALLTYPE Update(IJvExtensionAgent* agent, LPCWSTR type, IJvData* info,
                                             LONG_PTR reserved) = 0;
    // 19: a JvExtensionLogicCommand with its argument; E_INVALIDARG for an unknown command.
    virtual HRESULT STDMETHODCALLTYPE Call(int command, int argument, LONG_PTR reserved) = 0;
};
// {78B99B72-B9AB-48B8-90AE-46E067510A47}
__CRT_UUID_DECL(IJvExtensionLogic, 0x78B99B72, 0xB9AB, 0x48B8, 0x90, 0xAE, 0x46, 0xE0, 0x67, 0x51, 0x0A, 0x47)
#define IID_IJvExtensionLogic __uuidof(IJvExtensionLogic)

// The order of a point's items by their names (extension ids as GUID text).
struct IJvExtensionSort : public IDispatch
{
    // 7: *pResult 1 when nameA comes before nameB, else 0 (the answer sorting containers expect of an
    // element comparer: whether a goes before b).
    virtual HRESULT STDMETHODCALLTYPE Compare(LPCWSTR nameA, LPCWSTR nameB, int* pResult) = 0;
};
// {2D84FB86-B5E6-4675-8C77-67D7244F67FB}
__CRT_UUID_DECL(IJvExtensionSort, 0x2D84FB86, 0xB5E6, 0x4675, 0x8C, 0x77, 0x67, 0xD7, 0x24, 0x4F, 0x67, 0xFB)
#define IID_IJvExtensionSort __uuidof(IJvExtensionSort)

namespace Util {
namespace Extension {

// Registers the agent at the point of the platform core (replacing one of the same extension id) and
// tells the point's listeners. E_INVALIDARG for a null agent or one without an extension id; E_FAIL once
// the platform has stopped.
JV_API HRESULT RegisterAgent(REFGUID point, IJvExtensionAgent* agent);
// Removes the extension's agent from the point and tells the listeners; S_FALSE when it was not there.
JV_API HRESULT UnregisterAgent(REFGUID point, REFGUID extId);
// Tells the point's listeners that the extension asks for an update; S_FALSE when it is not registered.
JV_API HRESULT UpdateAgent(REFGUID point, REFGUID extId, LPCWSTR type, IJvData* info);

// The logic and the sort of a point of the platform core.
JV_API HRESULT CreateExtensionLogic(REFGUID point, IJvExtensionLogic** ppLogic);
JV_API HRESULT CreateExtensionSort(REFGUID point, IJvExtensionSort** ppSort);

// A match admitting the extensions whose configuration data lists the type in its text "types"
// (names separated by ";" or ",", compared without regard to case). E_INVALIDARG for an empty type.
JV_API HRESULT CreateTypedExtensionAgentMatch(LPCWSTR type, IJvExtensionAgentMatch** ppMatch);

// Enters an agent of the extension extId for the service (replacing that extension's agent for it);
// config (may be null) is kept as the extension's configuration data. The platform core serves the
// service from then on (unless the host registered its own object for that GUID).
JV_API HRESULT AddServiceAgent(REFGUID service, REFGUID extId, IUnknown* agent, IJvData* config);
// Takes the extension out of the service; S_FALSE when it was not there.
JV_API HRESULT RemoveServiceAgent(REFGUID service, REFGUID extId);

} // namespace Extension
} // namespace Util
