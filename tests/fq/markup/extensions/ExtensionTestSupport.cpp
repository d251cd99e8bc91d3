/*
 * Serves the extension tests with scripted agents, an event recorder and a fixture built around
 * one extension point. Register puts an agent at the point and keeps it in a slot; MakeLogicAs
 * then creates a logic element, gives it that point and hooks the recorder to it, so what the
 * logic reports can be compared as short strings. Point, owner, recorder and slots are shared
 * state that SetUp makes anew for each test and TearDown takes down, agents first.
 */
#include "ExtensionTestSupport.h"

#include <gtest/gtest.h>

#include "fq/FqObjectApi.h"
#include "fq/FqEventIds.h"
#include "jv/JvUtil.h"

// An id ending in byte 3 gives "3". The null id is tested first, so it gives "-" and not "0".
std::string TagOf(REFGUID id)
{
    if (IsEqualGUID(id, GUID_NULL))
        return "-";
    return std::to_string(id.Data4[7]);
}

STDMETHODIMP TestElementExtension::GetProperties(const GUID *, wchar_t *, IJvDataRead *, IJvData **out)
{
    if (props) {
        atl::CComPtr<IJvData> copy;
        Util::Data::CreateJvData(&copy);
        props->CopyTo(copy);
        *out = copy.Detach();
    }
    // Returned whether or not data was handed out, so a test can pair a failure code with data, or
    // S_OK with none.
    return propsResult;
}

STDMETHODIMP TestElementExtension::GetControl(const GUID *, wchar_t *, IJvDataRead *, IFqElement *parent,
                                              IFqControl **out)
{
    switch (control) {
    case ControlAnswer::Fail:
        return E_FAIL;
    case ControlAnswer::Nothing:
        return S_OK;
    case ControlAnswer::Garbage:
        // Claims failure and still hands out a pointer: the framework must not use it.
        *out = reinterpret_cast<IFqControl *>(0x1);
        return E_UNEXPECTED;
    case ControlAnswer::Make:
        break;
    }
    atl::CComPtr<IFqControl> made;
    if (FAILED(Util::Fq::CreateObject(IID_IFqControl, IID_IFqControl, reinterpret_cast<void **>(&made))))
        return E_FAIL;
    made->AttachTo(parent, nullptr);
    ++controlsMade;
    *out = made.Detach();
    return S_OK;
}

STDMETHODIMP TestElementExtension::OnEvent(const GUID *, int eventId, IJvDataRead *args, IJvDataRead *)
{
    events.push_back(eventId);
    lastArgs = args;
    return S_OK;
}

STDMETHODIMP EventRecorder::OnEvent(int eventId, IFqEventSupporter *, IJvData *args)
{
    // Stays null when there are no args, so event 3 without data is recorded as "3:-".
    GUID id = GUID_NULL;
    if (args)
        args->GetGUID(L"guidExtId", &id);
    seen.push_back(std::to_string(eventId) + ":" + TagOf(id));
    if (eventId == FQEVT_EXTUPDATE && clearRespond && args)
        args->PutInt(L"bRespond", 0);
    return S_OK;
}

void ExtensionFixture::SetUp()
{
    LogCapture::SetUp();
    // Static, so the count runs on across tests: the first point ends in 1, the next in 2. The
    // byte wraps, which leaves 256 different points per process.
    static BYTE next = 0;
    point = GUID{0xE7A00000u, 0x5151, 0x4242, {0x81, 0, 0, 0, 0, 0, 0, ++next}};
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFrame, IID_IFqElement, reinterpret_cast<void **>(&owner)));
    recorder.Attach(new EventRecorder);
    agents.resize(256);
}

void ExtensionFixture::TearDown()
{
    // The counter is wider than BYTE because a BYTE could never reach 256 and the loop would not
    // end. Slots emptied by Unregister are skipped.
    for (size_t n = 0; n < agents.size(); ++n)
        if (agents[n])
            Util::Extension::UnregisterAgent(point, TestExtensionId(static_cast<BYTE>(n)));
    agents.clear();
    if (owner)
        owner->Detach();
    owner = nullptr;
    recorder = nullptr;
    LogCapture::TearDown();
}

TestExtensionAgent *ExtensionFixture::Register(BYTE n, int order)
{
    atl::CComPtr<TestExtensionAgent> agent;
    agent.Attach(new TestExtensionAgent(TestExtensionId(n)));
    atl::CComPtr<TestElementExtension> extension;
    extension.Attach(new TestElementExtension);
    Util::Data::CreateJvData(&extension->props);
    extension->props->PutString(L"text", std::to_wstring(n).c_str());
    agent->extension = static_cast<IFqElementExtension *>(extension.p);
    // INT_MIN leaves the agent without any config, which differs from a config holding a very low
    // order.
    if (order != INT_MIN) {
        Util::Data::CreateJvData(&agent->config);
        agent->config->PutInt(L"order", order);
    }
    // This slot's reference keeps the returned raw pointer valid until Unregister or TearDown.
    agents[n] = agent;
    EXPECT_EQ(S_OK, Util::Extension::RegisterAgent(point, agent));
    return agent;
}

void ExtensionFixture::Unregister(BYTE n)
{
    EXPECT_EQ(S_OK, Util::Extension::UnregisterAgent(point, TestExtensionId(n)));
    agents[n] = nullptr;
}

TestElementExtension *ExtensionFixture::ExtensionOf(BYTE n)
{
    // Reverses the cast made in Register, so n must be registered at the time of the call.
    return static_cast<TestElementExtension *>(static_cast<IFqElementExtension *>(agents[n]->extension.p));
}

// Returns void because the ASSERT macros leave the function with a plain return. After a failure
// the caller finds null in out.
void ExtensionFixture::MakeLogicAs(REFIID iid, void **out)
{
    *out = nullptr;
    atl::CComPtr<IFqElementExtLogic> logic;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(iid, IID_IFqElementExtLogic, reinterpret_cast<void **>(&logic)));
    ASSERT_EQ(S_OK, logic->put_extPointId(&point));
    atl::CComQIPtr<IFqEventSupporter> events(logic);
    ASSERT_TRUE(events);
    // Added before the caller attaches the logic, so events fired during attaching are recorded
    // too.
    events->AddAllEventListener(recorder);
    ASSERT_EQ(S_OK, logic->QueryInterface(iid, out));
}

std::vector<std::string> ExtensionFixture::OwnerItems()
{
    std::vector<std::string> items;
    int count = 0;
    owner->GetAttachedCount(&count);
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IFqElement> item;
        owner->GetAttached(i, &item);
        CJvBSTR name;
        if (item)
            item->get_name(&name);
        GUID id = GUID_NULL;
        bool named = name.GetString()[0] == L'{' && SUCCEEDED(Util::Com::GuidFromString(name.GetString(), &id));
        // The extension-logic element itself is attached to the owner too.
        atl::CComQIPtr<IFqElementExtLogic> isLogic(item);
        if (!isLogic)
            items.push_back(named ? TagOf(id) : "?");
    }
    return items;
}

bool ExtensionFixture::LoggedExtensionLine()
{
    for (auto &line : Lines())
        for (auto &field : line)
            if (field.find("CFqElementExtLogic|") != std::string::npos)
                return true;
    return false;
}
