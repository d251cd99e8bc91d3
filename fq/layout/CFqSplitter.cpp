#include "CFqSplitter.h"

#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"

namespace {
const LPCWSTR kNames[2][4] = {
    {L"upperCtrl", L"belowCtrl", L"upperCtrlMinHeight", L"belowCtrlMinHeight"},
    {L"leftCtrl", L"rightCtrl", L"leftCtrlMinWidth", L"rightCtrlMinWidth"},
};
const LPCWSTR kCursors[2] = {L"sizeNS", L"sizeWE"};
} // namespace

CFqSplitter::CFqSplitter(int vertical)
    : m_track{0, 0, 0, 0}, m_firstMin(0), m_secondMin(0), m_vertical(vertical), m_dragging(false), m_grabNear(0),
      m_grabFar(0)
{
}

HRESULT CFqSplitter::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    if (metadata) {
        atl::CComPtr<IJvData> properties;
        if (SUCCEEDED(Util::Metadata::GetInterface(metadata, L"properties", &properties)) && properties) {
            const LPCWSTR *names = kNames[m_vertical ? 1 : 0];
            for (int i = 0; i < 2; ++i) {
                wchar_t *text = nullptr;
                if (SUCCEEDED(Util::Metadata::Get(properties, names[i], &text)) && text) {
                    CJvBSTR name(text);
                    Util::Metadata::FreeData(text);
                    i == 0 ? put_firstCtrl(name) : put_secondCtrl(name);
                }
            }
            int value = 0;
            if (SUCCEEDED(Util::Metadata::Get(properties, names[2], &value)) && value >= 0)
                m_firstMin = value;
            if (SUCCEEDED(Util::Metadata::Get(properties, names[3], &value)) && value >= 0)
                m_secondMin = value;
        }
    }
    m_ncHitTest = HTCLIENT;
    return hr;
}

HRESULT CFqSplitter::Uninit()
{
    m_first.Release();
    m_second.Release();
    return CFqControl::Uninit();
}

HRESULT CFqSplitter::put_firstCtrl(BSTR name)
{
    m_first.Release();
    m_firstName = name;
    return S_OK;
}

HRESULT CFqSplitter::put_secondCtrl(BSTR name)
{
    m_second.Release();
    m_secondName = name;
    return S_OK;
}

HRESULT CFqSplitter::put_firstMin(int value)
{
    if (value < 0)
        return E_FAIL;
    m_firstMin = value;
    return S_OK;
}

HRESULT CFqSplitter::put_secondMin(int value)
{
    if (value < 0)
        return E_FAIL;
    m_secondMin = value;
    return S_OK;
}

atl::CComPtr<IFqFrame> CFqSplitter::Parent()
{
    atl::CComPtr<IFqFrame> parent;
    GetParent(&parent);
    return parent;
}

bool CFqSplitter::ResolvePane(CJvBSTR &name, atl::CComPtr<IFqFrame> &pane)
{
    if (name.Length()) {
        atl::CComPtr<IFqFrame> parent = Parent();
        atl::CComPtr<IFqElement> found;
        if (parent)
            parent->FindElementByName(name, &found);
        if (found) {
            pane.Release();
            found->QueryInterface(IID_IFqFrame, reinterpret_cast<void **>(&pane));
        }
        // Looked up once: a name not found is not tried again until it is set anew.
        name = CJvBSTR();
    }
    return pane != nullptr;
}

void CFqSplitter::SetAxis(RECT &r, int nearEdge, int farEdge) const
{
    if (m_vertical) {
        r.left = nearEdge;
        r.right = farEdge;
    } else {
        r.top = nearEdge;
        r.bottom = farEdge;
    }
}

int CFqSplitter::Clamp(int v)
{
    atl::CComPtr<IFqFrame> parent = Parent();
    RECT p = {0, 0, 0, 0};
    if (parent)
        parent->GetScreenRect(&p);
    int lo = Near(p) + m_firstMin + m_grabNear;
    int hi = Far(p) - m_grabFar - m_secondMin;
    if (v < lo)
        v = lo;
    else if (v > hi)
        v = hi;
    return v;
}

void CFqSplitter::BeginDrag(POINT p)
{
    if (m_dragging)
        return;
    bool first = ResolvePane(m_firstName, m_first);
    bool second = ResolvePane(m_secondName, m_second);
    if (!first || !second)
        return;
    m_dragging = true;
    RECT self = {0, 0, 0, 0};
    GetScreenRect(&self);
    int along = m_vertical ? p.x : p.y;
    m_grabNear = along - Near(self);
    m_grabFar = Far(self) - along;
    TrackTo(p, kFirst);
}

void CFqSplitter::TrackTo(POINT p, TrackMode mode)
{
    int v = Clamp(m_vertical ? p.x : p.y);
    RECT self = {0, 0, 0, 0};
    GetScreenRect(&self);
    if (mode != kErase) {
        SetAxis(self, v - m_grabNear, v + m_grabFar);
        m_track = self;
    }
    // The feedback is drawn on the drag window, which the splitter does not make yet.
}

void CFqSplitter::FinishDrag(POINT p)
{
    TrackTo(p, kErase);
    atl::CComPtr<IFqFrame> parent = Parent();
    if (!parent || !m_first || !m_second) {
        EndDrag();
        return;
    }
    RECT first = {0, 0, 0, 0}, second = {0, 0, 0, 0}, self = {0, 0, 0, 0}, origin = {0, 0, 0, 0};
    m_first->GetScreenRect(&first);
    m_second->GetScreenRect(&second);
    GetScreenRect(&self);
    parent->GetScreenRect(&origin);
    int v = Clamp(m_vertical ? p.x : p.y);
    SetAxis(self, v - m_grabNear, v + m_grabFar);
    SetAxis(first, Near(first), v - m_grabNear);
    SetAxis(second, v + m_grabFar, Far(second));
    for (RECT *r : {&first, &second, &self})
        OffsetRect(r, -origin.left, -origin.top);
    parent->Lock();
    m_first->put_rect(first);
    m_second->put_rect(second);
    put_rect(self);
    parent->Unlock();
    EndDrag();
}

void CFqSplitter::EndDrag()
{
    m_dragging = false;
    FireEvent(kFqSplitterDragEnd, nullptr);
}

HRESULT CFqSplitter::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                    BOOL *continueRoute)
{
    if (record) {
        const tagMouseArg *mouse = reinterpret_cast<const tagMouseArg *>(record);
        switch (record->dwMsgId) {
        case FQMSG_LBUTTONDOWN:
            BeginDrag({mouse->x, mouse->y});
            break;
        case FQMSG_MOUSEMOVE:
            if (m_dragging && (mouse->dwKeyState & MK_LBUTTON))
                TrackTo({mouse->x, mouse->y}, kMove);
            break;
        case FQMSG_LBUTTONUP:
            if (m_dragging)
                FinishDrag({mouse->x, mouse->y});
            break;
        case FQMSG_MOUSELEAVE:
            if (m_dragging) {
                POINT cursor = {0, 0};
                ::GetCursorPos(&cursor);
                TrackTo(cursor, kErase);
                EndDrag();
            }
            break;
        case FQMSG_SETCURSOR:
            if (HCURSOR cursor = FqNamedCursor(kCursors[m_vertical ? 1 : 0])) {
                ::SetCursor(cursor);
                if (handled)
                    *handled = TRUE;
            }
            break;
        default:
            break;
        }
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
