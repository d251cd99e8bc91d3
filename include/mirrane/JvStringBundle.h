// String bundles: localised texts looked up by "bundle:KEY", and the user language that picks them.
//
// Keys. "platform:SYS_MESSAGEBOX_OK" looks KEY up in the bundle named before the first colon (bundle
// names compare without regard to case, keys exactly). An empty bundle name (":IDS_ERR_NETWORKBUSY")
// and a key without any colon both mean the default bundle, "platform".
//
// A bundle is configured by JvI18N::SetConfigFile(name, file), file being a plain path or a path of
// the file system. Files are read through the file system on the first look-up after a change.
//
// Configuration file (XML, any encoding MSXML reads; file names relative to the configuration file's
// folder, or absolute, or paths of the file system):
//   <I18N default="1033">
//     <Language lcid="2052" file="2052\strings.xml"/>
//     <Language lcid="1033" file="1033\strings.xml"/>
//   </I18N>
// Strings file:
//   <StringBundle>
//     <String key="SYS_MESSAGEBOX_OK">确定</String>
//     <String key="IDS_TWO_LINES" value="first&#10;second"/>
//   </StringBundle>
// A String's text is its "value" attribute when it has one, else its element text (leading and trailing
// white space are not kept; use the attribute with &#10; for line breaks). A key given twice keeps the
// first text. Numbers (lcid, default) are decimal or 0x hexadecimal.
//
// Choice of language: the Language whose lcid is the user LCID (JvI18N::SetUserLCID, else the user's
// default), else the first of the same primary language, else the "default" one, else the first. A key
// missing in the chosen language is looked up in the default language too.
//
// The "platform" bundle has texts of its own for the message-box captions (SYS_MESSAGEBOX_OK, _CANCEL,
// _ABORT, _RETRY, _IGNORE, _YES, _NO, _CONTINUE, _HELP: "OK", "Cancel" ...), answered when no configured
// file gives the key, also when the bundle is not configured at all.
//
// Texts are owned by the library and stay valid for the life of the process, also when the bundle is
// reconfigured or the language changes (older tables are kept, not freed). Callers copy them at once
// all the same. Any thread may look up.
#pragma once

#include <windows.h>

#include "jv/JvApi.h"

namespace JvStringBundle {

// The text of a key, or null when the key (or its bundle) has none.
JV_API LPCWSTR LoadStringW(LPCWSTR key);

} // namespace JvStringBundle

namespace JvI18N {

// The language of every later look-up (0 returns to the user's default).
JV_API void SetUserLCID(LCID lcid);
// The language in use: the one set, else GetUserDefaultLCID().
JV_API LCID GetUserLCID();
// Configures bundle name with a configuration file; a null or empty file removes the bundle. The file
// is read at the first look-up: S_OK does not mean it exists. E_INVALIDARG for a bundle name with a colon.
JV_API HRESULT SetConfigFile(LPCWSTR bundleName, LPCWSTR file);

} // namespace JvI18N
