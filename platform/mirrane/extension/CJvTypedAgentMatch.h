// The typed agent match: admits the extensions whose configuration data lists one type in "types".
#pragma once

#include <string>

#include "JvDispatchObject.h"
#include "mirrane/JvExtensionFramework.h"

class CJvTypedAgentMatch final : public JvUnknownObject<IJvExtensionAgentMatch> {
public:
    explicit CJvTypedAgentMatch(LPCWSTR type) : m_type(type) {}

    STDMETHOD(Matches)(IJvExtension* extension, BOOL* pMatches) override;

    // Whether the list (names separated by ";" or ",", blanks around them ignored) holds the type,
    // compared without regard to case.
    static bool ListHolds(LPCWSTR list, LPCWSTR type);

private:
    std::wstring m_type;
};
