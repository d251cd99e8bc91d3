// Markup documents into data trees: the XML form (root "xtml", "ui" or "config", any letter case), each
// named child element converted by the type-definition service. The metadata manager loads through
// it (when there is no ".gmd" twin), and so does the ".gmd" writer.
#pragma once

#include <windows.h>

#include "fq/FqApi.h"
#include "FqDataTypes.h"

namespace Util {
namespace Metadata {

// Fills tree from the XML file. E_FAIL, with a log line naming the file (and the node, for a node that
// cannot be converted), when the file cannot be parsed, its root is no markup root, a named node cannot
// be converted or no type-definition service is reachable for named nodes; tree may then hold the
// nodes converted before.
FQ_API HRESULT LoadMarkupXml(LPCWSTR file, LPCWSTR coreName, IJvData *tree);

} // namespace Metadata
} // namespace Util
