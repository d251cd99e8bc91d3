// Package list texts for the parser and query tests: a complete section with every key, which a case
// then changes, and the numbered BEGIN/END framing of the answer body.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pkgtext {

// Key and value pairs in file order. A vector rather than a map, so that a case can hold the same
// key twice, and the keys carry their closing colon.
typedef std::vector<std::pair<std::string, std::string>> Section;

const char kMainGuid[] = "{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}";
const char kPluginGuid[] = "{5B0F4A6E-2C3D-4E5F-8A9B-0C1D2E3F4A5B}";

// Starting point for the parser cases. PACKAGE_MECHANISM is 0 here, the setting under which the
// parser tests expect the P2P lines to be required, and PACKAGE_SIGNATURE is left out because it
// is optional.
inline Section CompleteSection(const std::string& guid = "{11111111-2222-3333-4444-555555555555}")
{
    return {
        {"PACKAGE_ASSISTFLAG:", "0"},
        {"PACKAGE_GUID:", guid},
        {"PACKAGE_NAME:", "Client update"},
        {"PACKAGE_VERSION:", "205"},
        {"PACKAGE_PATCHNUM:", "3"},
        {"PACKAGE_QBNUM:", "1200"},
        {"PACKAGE_DESCRIPTION:", "Fixes and speed"},
        {"PACKAGE_TYPE:", "0"},
        {"PACKAGE_FILESIZE:", "123456"},
        {"PACKAGE_FILENAME:", "client205.zip"},
        {"PACKAGE_FILEHASH:", "00112233445566778899AABBCCDDEEFF"},
        {"PACKAGE_EURA:", "http://files.example/eula.txt"},
        {"PACKAGE_EURAHASH:", "ffeeddccbbaa99887766554433221100"},
        {"PACKAGE_MODULETYPEGUID:", kMainGuid},
        {"PACKAGE_MODULEBITMAPID:", "1"},
        {"PACKAGE_SELECTFLAG:", "1"},
        {"PACKAGE_UPDATESTRATEGY:", "2"},
        {"PACKAGE_MECHANISM:", "0"},
        {"PACKAGE_URL:", "http://files.example/client205.zip"},
        {"PACKAGE_PEERUDPIP:", "10.0.0.1"},
        {"PACKAGE_PEERUDPPORT:", "8000"},
        {"PACKAGE_PEERTCPIP:", "10.0.0.2"},
        {"PACKAGE_PEERTCPPORT:", "8001"},
        {"PACKAGE_STUNIP:", "10.0.0.3"},
        {"PACKAGE_STUNPORT:", "3478"},
        {"PACKAGE_TORRENTURL:", "http://files.example/client205.torrent"},
        {"PACKAGE_HTTPSPEEDLIMIT:", "65536"},
        {"PACKAGE_HTTPCONNECTIONLIMIT:", "4"},
        {"PACKAGE_TARGETSHARERATE:", "15000"},
        {"PACKAGE_DEPENDENCYLIST:", ""},
        {"PACKAGE_REAL_DEPENDENCYLIST:", ""},
    };
}

// Replaces the value of the first line with this key, at its place, and appends a line if there is
// none. It can't produce a duplicate; a case that wants one calls push_back itself.
inline void Set(Section& s, const std::string& key, const std::string& value)
{
    for (auto& line : s)
        if (line.first == key)
        {
            line.second = value;
            return;
        }
    s.push_back({key, value});
}

// Removes the first line with this key and does nothing if there is none. The return straight
// after erase matters, since erase invalidates the iterator that the loop would go on to
// increment.
inline void Remove(Section& s, const std::string& key)
{
    for (auto it = s.begin(); it != s.end(); ++it)
        if (it->first == key)
        {
            s.erase(it);
            return;
        }
}

// Adds no separator between key and value because the key brings its own colon. Values go out
// unescaped, so a CRLF inside a value starts a new line.
inline std::string Body(const Section& s)
{
    std::string out;
    for (const auto& line : s)
        out += line.first + line.second + "\r\n";
    return out;
}

// The end tag follows the body directly, so a body must end with its own line break, as the result
// of Body does.
inline std::string Framed(unsigned number, const std::string& body)
{
    return "[INSTALL_PACKAGE" + std::to_string(number) + "_BEGIN]\r\n" + body + "[INSTALL_PACKAGE" +
           std::to_string(number) + "_END]\r\n";
}

// Sections numbered from first on.
inline std::string List(const std::vector<Section>& sections, unsigned first = 0)
{
    // Numbers run on without gaps: two sections with first = 1 become 1 and 2, and no section 0
    // exists.
    std::string out;
    for (size_t i = 0; i < sections.size(); ++i)
        out += Framed(unsigned(first + i), Body(sections[i]));
    return out;
}

}  // namespace pkgtext
