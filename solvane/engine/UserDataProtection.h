// Secrets kept in the engine's files are protected for the current Windows user (the platform's
// per-user data protection); the protected bytes are stored as upper-case hex text.
#pragma once

#include "EngineMfc.h"

// FALSE when the platform refuses; stored is then unchanged.
BOOL ProtectForUser(const CString& plain, CString& stored);
// FALSE when stored is not a protected value of this user (for example a plain text).
BOOL UnprotectForUser(const CString& stored, CString& plain);
