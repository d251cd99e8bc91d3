// Agents and element extensions written for the extension tests, a recorder of the events of an
// extension-logic element, and a fixture with a fresh point per test.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqElementExtension.h"
#include "FqExtensions.h"
#include "LogCapture.h"
#include "TestDispatchObject.h"
#include "TestExtensionAgent.h"

// How an element extension answers GetControl.
enum class ControlAnswer { Make, Fail, Nothing, Garbage };

// The element extension of one agent: properties (a fresh copy per call), controls, events.
class TestElementExtension : public TestDispatchObject<IFqElementExtension, &IID_IFqElementExtension> {
public:
    atl::CComPtr<IJvData> props;  // null: the agent gives no properties
    HRESULT propsResult = S_OK;
    ControlAnswer control = ControlAnswer::Make;
    std::vector<int> events;      // event ids received
    atl::CComPtr<IJvDataRead> lastArgs;
    int controlsMade = 0;

    STDMETHOD(GetProperties)(const GUID *, wchar_t *, IJvDataRead *, IJvData **out) override;
    STDMETHOD(GetControl)(const GUID *, wchar_t *, IJvDataRead *, IFqElement *parent, IFqControl **out) override;
    STDMETHOD(OnEvent)(const GUID *, int eventId, IJvDataRead *args, IJvDataRead *) override;
};

// Records "event:tag" for each event of the element (tag: the last byte of "guidExtId", "-" without).
class EventRecorder : public TestDispatchObject<IFqEventListener, &IID_IFqEventListener> {
public:
    std::vector<std::string> seen;
    int clearRespond = 0; // nonzero: FQEVT_EXTUPDATE listeners clear "bRespond"
    STDMETHOD(OnEvent)(int eventId, IFqEventSupporter *, IJvData *args) override;
};

class ExtensionFixture : public LogCapture {
protected:
    void SetUp() override;
    void TearDown() override;

    // An agent of extension n registered at the point, with properties {"text": name} and an order
    // (none for INT_MIN); the agent and its element extension stay reachable through agents[n].
    TestExtensionAgent *Register(BYTE n, int order = INT_MIN);
    void Unregister(BYTE n);
    TestElementExtension *ExtensionOf(BYTE n);
    // A new element of the kind (by its primary interface), given the point and the recorder.
    template <class T> atl::CComPtr<T> MakeLogic(REFIID iid)
    {
        atl::CComPtr<T> logic;
        MakeLogicAs(iid, reinterpret_cast<void **>(&logic));
        return logic;
    }
    void MakeLogicAs(REFIID iid, void **out);
    // The names of the owner's attached elements, as extension tags ("?" for other names).
    std::vector<std::string> OwnerItems();
    bool LoggedExtensionLine();

    GUID point{};
    atl::CComPtr<IFqElement> owner;
    atl::CComPtr<EventRecorder> recorder;
    std::vector<atl::CComPtr<TestExtensionAgent>> agents; // by n
};

std::string TagOf(REFGUID id);
