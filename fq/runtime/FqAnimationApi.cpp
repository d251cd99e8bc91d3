// The slide and fade exports. The animation classes live above the runtime: everything here is made
// through the object registry by interface id and driven through its interfaces.
#include "fq/FqAnimationApi.h"

#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "runtime/CFqRefSink.h"
#include "FqAnimation.h"

namespace {

const DWORD kDefaultTimeUnit = 20;

// One animation of the map: what was started, the trigger it hangs on, the frame it was made for
// (compared by identity; held so the identity cannot be taken by another object).
struct Entry {
    atl::CComPtr<IFqUIAction> action;
    atl::CComPtr<IFqAnimationTrigger> trigger;
    atl::CComPtr<IUnknown> frame;
};

std::map<std::wstring, Entry> &Animations()
{
    static std::map<std::wstring, Entry> animations; // ordered by key text
    return animations;
}

bool IsValid(IFqElement *element)
{
    BOOL valid = FALSE;
    return element && SUCCEEDED(element->IsValid(&valid)) && valid;
}

atl::CComPtr<IUnknown> IdentityOf(IFqFrame *frame)
{
    atl::CComPtr<IUnknown> identity;
    identity.QueryFrom(frame);
    return identity;
}

// Entries whose action was detached (their frame's tree ended) can no longer play.
void DropDead()
{
    auto &animations = Animations();
    for (auto it = animations.begin(); it != animations.end();)
        it = IsValid(it->second.action) ? std::next(it) : animations.erase(it);
}

// Removing an entry does not stop its animation: its end retires its trigger.
void DropAll()
{
    std::map<std::wstring, Entry> animations;
    animations.swap(Animations());
}

// Told by the storyboard when it has played or is stopped: tells the caller's callback, then drops the
// entry (when it is still the one made with this storyboard) and retires its trigger.
class CFqAnimationEndSink : public CFqDispatchSink<IFqStoryboardCallback, &IID_IFqStoryboardCallback> {
public:
    CFqAnimationEndSink(const std::wstring &key, IFqUIAction *action, IFqAnimationTrigger *trigger,
                        IFqStoryboardCallback *callback, DWORD index)
        : m_key(key), m_action(action), m_trigger(trigger), m_callback(callback), m_index(index)
    {
    }
    STDMETHOD(OnStoryboardEnd)(DWORD) override
    {
        atl::CComPtr<IFqStoryboardCallback> callback = m_callback;
        if (callback)
            callback->OnStoryboardEnd(m_index);
        Entry ended;
        auto &animations = Animations();
        auto found = animations.find(m_key);
        if (found != animations.end() && found->second.action == m_action) {
            ended = std::move(found->second);
            animations.erase(found);
        }
        // Borrowed: the trigger holds, through the action and storyboard, this sink.
        if (IFqAnimationTrigger *trigger = m_trigger) {
            m_trigger = nullptr;
            trigger->Detach();
        }
        return S_OK;
    }

private:
    std::wstring m_key;
    IFqUIAction *m_action;          // borrowed: only compared
    IFqAnimationTrigger *m_trigger; // borrowed: it holds this sink (through its storyboard)
    atl::CComPtr<IFqStoryboardCallback> m_callback;
    DWORD m_index;
};

template <class I> HRESULT Create(atl::CComPtr<I> &object)
{
    return Util::Fq::CreateObject(__uuidof(I), __uuidof(I), reinterpret_cast<void **>(&object));
}

std::wstring DefaultKey(IFqFrame *frame, const std::vector<long> &numbers)
{
    std::wstring key = std::to_wstring(static_cast<long>(reinterpret_cast<LONG_PTR>(frame)));
    for (long number : numbers)
        key += L"_" + std::to_wstring(number);
    return key;
}

// The caller's key from the bag, else the default.
std::wstring KeyOf(IJvData *data, const std::wstring &fallback)
{
    atl::CComBSTR key;
    if (data && SUCCEEDED(data->GetString(L"strKey", &key)) && key.Length())
        return std::wstring(key.m_str, key.Length());
    return fallback;
}

HRESULT SetAnimation(IFqAnimation *animation, LPCWSTR type, LPCWSTR prop)
{
    animation->put_type(atl::CComBSTR(type));
    return animation->put_prop(atl::CComBSTR(prop));
}

// Builds trigger, action and storyboard on the frame; value(storyboard) adds the animations. Starts the
// action and enters it under the key.
template <class AddAnimations>
HRESULT Build(IFqFrame *frame, const std::wstring &key, DWORD timeUnit, IJvData *data, AddAnimations add)
{
    atl::CComPtr<IFqAnimationTrigger> trigger;
    atl::CComPtr<IFqUIAction> action;
    atl::CComPtr<IFqStoryboard> storyboard;
    if (FAILED(Create(trigger)) || !trigger || FAILED(Create(action)) || !action || FAILED(Create(storyboard)) ||
        !storyboard)
        return E_FAIL;
    trigger->AttachTo(frame, nullptr);
    trigger->AddAction(action); // the trigger hands the action its frame
    storyboard->put_playTimes(1);
    storyboard->put_timeUnit(timeUnit ? timeUnit : kDefaultTimeUnit);
    action->AddAttached(storyboard, nullptr);
    if (FAILED(add(storyboard.p))) {
        trigger->Detach();
        return E_FAIL;
    }
    atl::CComPtr<IFqStoryboardCallback> callback;
    DWORD index = 0;
    if (data) {
        atl::CComPtr<IUnknown> object;
        if (SUCCEEDED(Util::Metadata::GetElementObject(data, L"callback", &object)) && object)
            callback = atl::CComQIPtr<IFqStoryboardCallback>(object.p);
        data->GetDWORD(L"dwIndexCallBack", &index);
    }
    atl::CComPtr<IFqStoryboardCallback> end;
    end.Attach(new CFqAnimationEndSink(key, action, trigger, callback, index));
    storyboard->SetListener(end, 0);
    // A caller's key may name an entry of another frame: it is replaced (and plays on to its end).
    Animations()[key] = Entry{action, trigger, IdentityOf(frame)};
    action->Start();
    return S_OK;
}

atl::CComPtr<IFqSeriateAnimation> ValueAnimation(DWORD duration, const std::wstring &from, const std::wstring &to,
                                                 LPCWSTR type, LPCWSTR prop)
{
    atl::CComPtr<IFqSeriateAnimation> animation;
    if (FAILED(Create(animation)) || !animation || FAILED(animation->put_duration(duration)))
        return nullptr;
    animation->put_initValue(atl::CComBSTR(from.c_str()));
    animation->put_endValue(atl::CComBSTR(to.c_str()));
    SetAnimation(animation, type, prop);
    return animation;
}

std::wstring RectText(const RECT &r)
{
    return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right) + L"," +
           std::to_wstring(r.bottom);
}

} // namespace

namespace Util {
namespace Fq {

HRESULT SlideFrame(IFqFrame *frame, RECT start, RECT target, DWORD duration, DWORD timeUnit, int stop, IJvData *data)
{
    if (!IsValid(frame)) {
        if (!stop)
            return E_FAIL;
        DropAll();
        return S_OK;
    }
    if (stop)
        return E_FAIL;
    if (EqualRect(&start, &target))
        return S_OK;
    DropDead();
    const std::wstring key = KeyOf(
        data, DefaultKey(frame, {target.left, target.top, target.right, target.bottom, start.left, start.top,
                                 start.right, start.bottom, static_cast<long>(duration), static_cast<long>(timeUnit)}));
    auto found = Animations().find(key);
    if (found != Animations().end()) {
        atl::CComPtr<IFqUIAction> action = found->second.action;
        action->Start();
        return S_OK;
    }
    return Build(frame, key, timeUnit, data, [&](IFqStoryboard *storyboard) -> HRESULT {
        atl::CComPtr<IFqSeriateAnimation> slide = ValueAnimation(duration, RectText(start), RectText(target),
                                                                 L"RECT", L"rect");
        if (!slide)
            return E_FAIL;
        return storyboard->AddAttached(slide, nullptr);
    });
}

HRESULT LightInLightOut(IFqFrame *frame, BYTE startAlpha, BYTE targetAlpha, DWORD duration, DWORD timeUnit, int stop,
                        IJvData *data)
{
    if (!IsValid(frame)) {
        if (!stop)
            return E_FAIL;
        DropAll();
        return S_OK;
    }
    DropDead();
    const std::wstring key = KeyOf(data, DefaultKey(frame, {targetAlpha, static_cast<long>(duration),
                                                            static_cast<long>(timeUnit)}));
    auto &animations = Animations();
    auto found = animations.find(key);
    if (found != animations.end()) {
        atl::CComPtr<IFqUIAction> action = found->second.action;
        if (stop) {
            animations.erase(found); // the running fade plays on; its end retires its trigger
            return S_OK;
        }
        action->Start();
        return S_OK;
    }
    if (stop)
        return E_FAIL;
    BYTE from = startAlpha;
    if (targetAlpha < startAlpha)
        frame->get_alpha(&from); // fading down goes from where the frame is
    return Build(frame, key, timeUnit, data, [&](IFqStoryboard *storyboard) -> HRESULT {
        atl::CComPtr<IFqSeriateAnimation> fade = ValueAnimation(duration, std::to_wstring(from),
                                                                std::to_wstring(targetAlpha), L"BYTE", L"alpha");
        atl::CComPtr<IFqMutiFrameAnimation> visibility;
        if (!fade || FAILED(Create(visibility)) || !visibility)
            return E_FAIL;
        // Shown at the first tick of a fade in; hidden one tick after a fade out to 0 has ended.
        atl::CComPtr<IJvArray> frames;
        atl::CComPtr<IJvData> item;
        if (FAILED(Util::Data::CreateJvArray(&frames)) || FAILED(Util::Data::CreateJvData(&item)))
            return E_FAIL;
        item->PutString(L"keyTime", std::to_wstring(targetAlpha ? 1 : duration + 1).c_str());
        item->PutString(L"value", targetAlpha ? L"false" : L"true");
        frames->AddData(item);
        visibility->put_timeValues(frames);
        SetAnimation(visibility, L"BOOL", L"hidden");
        storyboard->AddAttached(fade, nullptr);
        return storyboard->AddAttached(visibility, nullptr);
    });
}

HRESULT StopSlideFrame(IFqFrame *frame, IJvData *data)
{
    if (!IsValid(frame))
        return E_FAIL;
    BOOL remove = FALSE;
    if (data)
        data->GetBOOL(L"bRemove", &remove);
    DropDead();
    const atl::CComPtr<IUnknown> identity = IdentityOf(frame);
    std::vector<Entry> matched;
    auto &animations = Animations();
    for (auto it = animations.begin(); it != animations.end();) {
        if (it->second.frame != identity.p) {
            ++it;
            continue;
        }
        matched.push_back(it->second);
        it = remove ? animations.erase(it) : std::next(it);
    }
    // Stopped outside the walk: a stop tells the storyboard's end, which drops its entry. Removed ones
    // play on to their end.
    if (!remove)
        for (Entry &entry : matched)
            entry.action->Stop();
    return matched.empty() ? E_FAIL : S_OK;
}

} // namespace Fq
} // namespace Util
