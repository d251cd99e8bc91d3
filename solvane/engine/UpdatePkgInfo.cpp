/*
 * Sets up the package record that the update engine passes around by pointer, and frees whole maps
 * of such records, which own what they point to.
 */
#include "UpdatePkgInfo.h"

#include <string.h>

tagUPDATEPKGINFO::tagUPDATEPKGINFO()
    : cPACKAGE_ASSISTFLAG(0),
      dwPACKAGE_VERSION(0),
      wPACKAGE_WPATCHNUM(0),
      dwPACKAGE_KBNUM(0),
      cPACKAGE_TYPE(0),
      dwPACKAGE_FILESIZE(0),
      dwPACKAGE_MODULEBITMAPID(0),
      cPACKAGE_SELECTFLAG(0),
      cPACKAGE_UPDATESTRATEGY(0),
      cPACKAGE_MECHANISM(0),
      wPACKAGE_PEERUDPPORT(0),
      wPACKAGE_PEERTCPPORT(0),
      wPACKAGE_STUNPORT(0),
      dwPACKAGE_HTTPSPEEDLIMIT(0),
      dwPACKAGE_HTTPCONNECTIONLIMIT(0),
      dwPACKAGE_TARGETSHARERATE(0)
{
    // The hash buffers are raw arrays without a constructor of their own, so they would otherwise
    // hold random bytes.
    memset(bufPACKAGE_FILEHASH, 0, sizeof(bufPACKAGE_FILEHASH));
    memset(bufPACKAGE_EURAHASH, 0, sizeof(bufPACKAGE_EURAHASH));
}

void DeletePkgInfos(CUpdatePkgInfoMap& map)
{
    POSITION pos = map.GetStartPosition();
    while (pos)
    {
        CString key;
        tagUPDATEPKGINFO* record = nullptr;
        map.GetNextAssoc(pos, key, record);
        // GetNextAssoc has already advanced pos, and RemoveAll only drops pointers, so each record
        // is deleted here first.
        delete record;
    }
    map.RemoveAll();
}
