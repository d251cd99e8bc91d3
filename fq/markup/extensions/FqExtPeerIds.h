// Ids of the elements that the menu, tab-control and toolbar extension logics build and listen to,
// and the events of theirs they listen for. Those element families are built elsewhere; only their
// creation keys and event ids are used here, besides the slots FqExtPeerViews.h names (the combo button's
// interface is declared in full, FqComboButton.idl; the button and combo button events are in
// fq/FqEventIds.h).
#pragma once

#include "runtime/FqGuid.h"

constexpr GUID kIidFqMenuEx = FqGuid("99191728-BEDC-4D94-ADB2-B530E6CA691B");
constexpr GUID kIidFqMenuItemEx = FqGuid("5928D9B1-18F4-417B-B688-64058662E768");
constexpr GUID kIidFqTabCtrl = FqGuid("7E004DA4-85E2-4E73-A502-8C6B1C1FEC83");
constexpr GUID kIidFqTabButton = FqGuid("6D8A7D0F-DB2D-431E-B439-0802ECF1AABC");

enum FqExtPeerEvent {
    FQEVT_PEER_MENUITEMEX_CHOSEN = 102,   // a popup menu entry was chosen; the popup menu's argument bag
    FQEVT_PEER_TABBUTTON_PUSHCHANGE = 832 // a tab button changed its pushed state; "bPushed"
};
