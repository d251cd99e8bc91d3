// The server scenario's "packages" value (JSON) from package list sections.
#pragma once

#include "PackageListText.h"

#include <string>
#include <vector>

namespace querytext {

// Quotes and backslashes get a backslash in front and are then appended by the final else, so a"b
// becomes a\"b. CR and LF are swapped for two-character escapes instead.
inline std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// The scenario's "packages" value.
inline std::string PackagesJson(const std::vector<pkgtext::Section>& sections)
{
    std::string json = "[";
    for (size_t i = 0; i < sections.size(); ++i)
    {
        json += i ? ",{" : "{";
        bool first = true;
        for (const auto& line : sections[i])
        {
            // The first flag starts afresh for each section, so a comma stands only between
            // members. A key listed twice gives two members.
            json += (first ? "\"" : ",\"") + Escape(line.first) + "\":\"" + Escape(line.second) + "\"";
            first = false;
        }
        json += "}";
    }
    return json + "]";
}

// CompleteSection already holds the version key, so Set changes it in place.
inline pkgtext::Section Package(const char* guid, const char* version)
{
    pkgtext::Section s = pkgtext::CompleteSection(guid);
    pkgtext::Set(s, "PACKAGE_VERSION:", version);
    return s;
}

}  // namespace querytext
