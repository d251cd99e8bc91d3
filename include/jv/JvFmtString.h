// CFmtString: fills named parameters into a text template.
//
// Placeholder syntax: %NAME% where NAME is 1 to 64 letters, digits or underscores ("%NUM%", "%CON%",
// "%REFRESH%"). A placeholder whose name has a parameter is replaced by the parameter's text; "%%" gives
// one "%"; any other "%" (a lone one, "50%", the opening "%" of an unknown name) is copied and the scan
// goes on right after it, so "50%off %NUM%" still fills NUM. Replaced text is not scanned again. Names
// are case-sensitive.
#pragma once

#include <windows.h>

#include "jv/JvApi.h"

class JV_API CFmtString {
public:
    CFmtString();
    ~CFmtString();

    // Stores text under name (a null text counts as empty, replacing an earlier one); a null or empty
    // name stores nothing and gives false.
    bool SetParam(LPCWSTR name, LPCWSTR text);
    // The number printed with a printf-style format (null: "%d") into at most 32 characters.
    bool SetParamNumber(LPCWSTR name, int number, LPCWSTR format = nullptr);
    bool SetParamNumber(LPCWSTR name, unsigned int number, LPCWSTR format = nullptr);   // null: "%u"
    bool SetParamNumber(LPCWSTR name, long number, LPCWSTR format = nullptr);           // null: "%ld"
    bool SetParamNumber(LPCWSTR name, unsigned long number, LPCWSTR format = nullptr);  // DWORD; null: "%lu"
    bool SetParamNumber(LPCWSTR name, double number, LPCWSTR format = nullptr);         // null: "%g"
    // Empties the result text and the parameters.
    void Reset();
    // The template with the parameters filled in. The text belongs to this object and stays valid until
    // the next DoFormat, Reset or the object's end. A null template gives "".
    LPCWSTR DoFormat(LPCWSTR templ);
    LPCWSTR GetText() const;
    int GetParamCount() const;

private:
    CFmtString(const CFmtString&);
    CFmtString& operator=(const CFmtString&);
    struct Impl;
    Impl* m_impl;
};
