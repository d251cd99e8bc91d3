// A config agent: a named, reusable configuration that elements take by naming it in their "config"
// attribute. It holds attribute values (the property node), other agents whose configurations it
// combines ("comboConfig"), and effect elements to attach ("configEffect"). It acts on an element's
// metadata before the element is built (PrepareMetadata) and on a live element (Apply), and keeps the
// elements that use it so that its manager can drop unused agents and re-apply changed ones.
//
// Markup of an agent (one nested node per agent name in the configuration stores):
//     iid           the IFqConfigAgent id
//     name          the agent's name
//     configType    the type the "configProp" fields are declared in (type-definition service)
//     comboConfig   "other, another": agents applied before this one
//     configPost    FALSE: the values go into the element's metadata before it is built; TRUE (the
//                   default): they are read by the element after its own attributes and win
//     configProp    an array of {field, value} entries typed through configType, or a node of values
//                   already typed; nested nodes become elements built once and shared
//     configEffect  an array of element metadata nodes attached to every element the agent is applied to
//     configTheme   an array of {field, theme, value} entries: the field takes the text of the theme path
//                   (value when the path gives none), typed through configType, and follows the theme:
//                   when a theme document sets that value again, the field is converted anew and the
//                   agent is applied again to every element that uses it
//
// Window thread only; no lock.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "elements/base/CFqElement.h"
#include "fq/FqApi.h"
#include "fq/FqDiagnostics.h"
#include "FqMarkupServices.h"

class CFqConfigAgent : public CFqElement {
public:
    CFqConfigAgent();
    ~CFqConfigAgent();

    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT Apply(IFqElement *element, long reserved);
    HRESULT PrepareMetadata(IJvData *metadata);
    HRESULT Notify(IFqElement *element);
    HRESULT IsUsed(BOOL *used);
    HRESULT AddElement(IFqElement *element);
    HRESULT RemoveElement(IFqElement *element);
    HRESULT Reapply();
    HRESULT put_configType(BSTR type);
    HRESULT put_comboConfig(BSTR names);
    HRESULT put_configProp(IJvArray *props);
    HRESULT put_configEffect(IJvArray *effects);
    // The four lists are written only.
    HRESULT get_configType(BSTR *) { return E_NOTIMPL; }
    HRESULT get_comboConfig(BSTR *) { return E_NOTIMPL; }
    HRESULT get_configProp(IJvArray **) { return E_NOTIMPL; }
    HRESULT get_configEffect(IJvArray **) { return E_NOTIMPL; }
    HRESULT get_configPost(BOOL *post);
    HRESULT put_configPost(BOOL post);
    HRESULT OnThemeValueChanged(BSTR name, BSTR value, BSTR type);

    // Borrowed; null until properties were set.
    IJvData *GetPropertyNode() const { return m_props; }
    const std::vector<std::wstring> &GetCombinedNames() const { return m_combined; }
    size_t GetEffectCount() const { return m_effects.size(); }
    size_t GetRegisteredCount() const { return m_elements.size(); }
    const std::wstring &GetTypeName() const { return m_typeName; }

private:
    // The combined agents that the manager yields, in list order (names without an agent skipped).
    std::vector<atl::CComPtr<IFqConfigAgent>> CombinedAgents();
    // True, with a log line, when the operation reaches this agent again through its own combined
    // agents (a cycle of "comboConfig"): the inner visit does nothing, so the walk ends.
    bool ReachedAgain(LPCWSTR operation);
    void SetPropertiesFromNode(IJvData *markup);
    // The type-definition service and the structured type of the agent's type name; false without either.
    bool GetConfigType(atl::CComPtr<IFqTypedefMgr> &typedefs, atl::CComPtr<IFqStructType> &structType);
    // The theme listener this agent subscribes as; null when the owner does not answer.
    atl::CComPtr<IFqThemeValueListener> GetSelfListener();
    void SetThemeBindings(IJvArray *bindings);
    // Ends every subscription of this agent at the theme manager and forgets its bindings.
    void DropThemeBindings();
    // Reads the theme value of a field's path, subscribes to it and remembers the binding; the fallback
    // text when the path gives nothing.
    std::wstring BindTheme(const std::wstring &field, const std::wstring &path, const std::wstring &fallback);

    atl::CComPtr<IJvData> m_props;
    std::vector<atl::CComPtr<IJvData>> m_effects;
    std::vector<std::wstring> m_combined;
    std::wstring m_typeName;
    std::vector<IFqElement *> m_elements;         // not owned; duplicates allowed
    std::map<std::wstring, std::wstring> m_themes; // field -> theme path it follows
    BOOL m_configPost;
    bool m_walking; // inside Apply, PrepareMetadata, AddElement or RemoveElement
};
