// CObject and run-time class information.
//
// Every class declared with DECLARE_DYNAMIC / DECLARE_DYNCREATE has one CRuntimeClass record: its
// narrow class name, object size, schema, creation function (DYNCREATE only) and base class. The
// records of IMPLEMENT_DYNAMIC / IMPLEMENT_DYNCREATE are linked into one process-wide list when the
// program starts, so a class can be found and created by its name (CRuntimeClass::FromName,
// CRuntimeClass::CreateObject(name)). The name text is the record's own and lives as long as it.
#pragma once

#include "mfc/MfcDefs.h"

class CObject;
class CArchive;
class CDumpContext;

struct CRuntimeClass
{
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                        // 0xFFFF for classes that are not serialisable
    CObject*(PASCAL* m_pfnCreateObject)(); // null unless the class is dynamically creatable
    CRuntimeClass* m_pBaseClass;
    CRuntimeClass* m_pNextClass; // process-wide list, filled at start-up

    CObject* CreateObject(); // null when not creatable or out of memory
    BOOL IsDerivedFrom(const CRuntimeClass* pBase) const;

    // Look-ups by class name (exact, case-sensitive).
    static CRuntimeClass* PASCAL FromName(LPCSTR lpszClassName);
    static CRuntimeClass* PASCAL FromName(LPCWSTR lpszClassName);
    static CObject* PASCAL CreateObject(LPCSTR lpszClassName);
    static CObject* PASCAL CreateObject(LPCWSTR lpszClassName);
};

// Adds a record to the process-wide list; used by IMPLEMENT_DYNAMIC's static initialiser.
struct AFX_CLASSINIT
{
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

class CObject
{
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext& dc) const;

    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    BOOL IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

    static CRuntimeClass classCObject;

protected:
    CObject() = default;

private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static CRuntimeClass class##class_name;                                                                  \
    virtual CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                        \
    DECLARE_DYNAMIC(class_name)                                                                              \
    static CObject* PASCAL CreateObject();

#define MFC_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                             \
    CRuntimeClass class_name::class##class_name = {#class_name, int(sizeof(class_name)),        wSchema,     \
                                                   pfnNew,      RUNTIME_CLASS(base_class_name), nullptr};    \
    static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                                \
    CRuntimeClass* class_name::GetRuntimeClass() const                                                       \
    {                                                                                                        \
        return RUNTIME_CLASS(class_name);                                                                    \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    MFC_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    CObject* PASCAL class_name::CreateObject()                                                               \
    {                                                                                                        \
        return new (std::nothrow) class_name;                                                                \
    }                                                                                                        \
    MFC_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#include <new>
