// Ids of the elements that the tab-control and toolbar extension logics build and listen to, and the
// events of theirs they listen for. Those element families are built elsewhere; only their creation
// keys and event ids are used here, besides the slots FqExtPeerViews.h names (the menus, the button and
// the combo button are declared in full, their events are in fq/FqEventIds.h).
#pragma once

#include "runtime/FqGuid.h"

constexpr GUID kIidFqTabCtrl = FqGuid("7E004DA4-85E2-4E73-A502-8C6B1C1FEC83");
constexpr GUID kIidFqTabButton = FqGuid("6D8A7D0F-DB2D-431E-B439-0802ECF1AABC");

enum FqExtPeerEvent {
    FQEVT_PEER_TABBUTTON_PUSHCHANGE = 832 // a tab button changed its pushed state; "bPushed"
};
