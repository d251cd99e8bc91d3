#include "mfc/CObject.h"

#include <string.h>

namespace
{

// The list head lives in a function so that static initialisers of any file may add to it.
CRuntimeClass*& ClassListHead()
{
    static CRuntimeClass* head = nullptr;
    return head;
}

CRITICAL_SECTION* ClassListLock()
{
    static CRITICAL_SECTION cs;
    static bool ready = (InitializeCriticalSection(&cs), true);
    (void)ready;
    return &cs;
}

} // namespace

CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), 0xFFFF, nullptr, nullptr, nullptr};

static const AFX_CLASSINIT _init_CObject(&CObject::classCObject);

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass)
{
    EnterCriticalSection(ClassListLock());
    pNewClass->m_pNextClass = ClassListHead();
    ClassListHead() = pNewClass;
    LeaveCriticalSection(ClassListLock());
}

CObject* CRuntimeClass::CreateObject()
{
    if (!m_pfnCreateObject)
        return nullptr;
    return m_pfnCreateObject();
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBase) const
{
    for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
        if (p == pBase)
            return TRUE;
    return FALSE;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCSTR name)
{
    if (!name)
        return nullptr;
    EnterCriticalSection(ClassListLock());
    CRuntimeClass* found = nullptr;
    for (CRuntimeClass* p = ClassListHead(); p; p = p->m_pNextClass)
    {
        if (strcmp(p->m_lpszClassName, name) == 0)
        {
            found = p;
            break;
        }
    }
    LeaveCriticalSection(ClassListLock());
    return found;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCWSTR name)
{
    if (!name)
        return nullptr;
    char narrow[256];
    int n = WideCharToMultiByte(CP_ACP, 0, name, -1, narrow, sizeof(narrow), nullptr, nullptr);
    if (n <= 0)
        return nullptr;
    return FromName(narrow);
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCSTR name)
{
    CRuntimeClass* p = FromName(name);
    return p ? p->CreateObject() : nullptr;
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCWSTR name)
{
    CRuntimeClass* p = FromName(name);
    return p ? p->CreateObject() : nullptr;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &CObject::classCObject;
}
void CObject::Serialize(CArchive&) {}
void CObject::AssertValid() const {}
void CObject::Dump(CDumpContext&) const {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}
