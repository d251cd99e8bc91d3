// OLE drag data: the objects a frame drag is started with, and the reader that turns any data object
// (a framework drag or a shell file list) into one drag-data record.
//
// Framework drags carry an opaque byte block under the registered clipboard format
// "FQ_OLE_DRAG_DROP_FORMAT"; the reader hands it back as a copy. A shell drop (CF_HDROP) becomes a
// 32-byte file-list record (kind 2) whose names are BSTRs owned by the record.
//
// A block in the private format may come from another process: its bytes are data only. The reader
// refuses a block shorter than tagFqDragData, reports the block's real size as the length (never the
// record's own size field), and FreeDragData frees file names only for records the reader built from a
// file list itself, whatever the kind field of a copied block says.
#pragma once

#include <windows.h>
#include <ole2.h>

// The drag-data record (little-endian 32-bit words). A copied private block may be longer than this;
// the reader never returns one that is shorter.
struct tagFqDragData {
    DWORD dwKind;       // 0: 2 for a file list
    DWORD dwReserved0;  // 4
    DWORD dwSize;       // 8: 32 for a file list; as written for a copied block (not to be trusted)
    DWORD dwReserved1;  // 12
    DWORD dwReserved2;  // 16
    DWORD dwValue;      // 20: 100 for a file list
    DWORD dwFileCount;  // 24
    BSTR *pFileNames;   // 28: file list only: the names (a slot may be null)
};

enum : DWORD {
    FQ_DRAGDATA_KIND_FILELIST = 2,
    FQ_DRAGDATA_FILELIST_SIZE = 32,
    FQ_DRAGDATA_FILELIST_VALUE = 100,
};

static_assert(sizeof(tagFqDragData) == 32, "the drag-data record is 32 bytes");

// The registered id of "FQ_OLE_DRAG_DROP_FORMAT" (registered on every call; the system keeps the id).
UINT FqOleDragFormat();

// Creates a drop source (when source is given) and a data object (when data is given), each with one
// reference. When length and bytes are given and a data object was asked for, the bytes are stored in
// it under the private format, zero-padded to at least sizeof(tagFqDragData) so that readers accept it. FALSE only when the block cannot be allocated (nothing is handed out
// then); TRUE otherwise.
BOOL CreateDragObjects(IDropSource **source, IDataObject **data, DWORD length, const void *bytes);

// Reads the drag data of a data object: the private block, else the dropped file list. On TRUE,
// *record is a new record of *length bytes, to be freed with FreeDragData; on FALSE they are 0 / null.
BOOL ReadDragData(IDataObject *data, DWORD *length, tagFqDragData **record);

// Frees a record of ReadDragData (and, for a file list it built, every name and the array) and sets
// the pointer to null. Nothing for a null pointer or a null record.
void FreeDragData(tagFqDragData **record);

// A zero-filled moveable block holding a copy of the bytes, or null (no bytes, or out of memory).
HGLOBAL GlobalFromBuffer(DWORD length, const void *bytes);
