#pragma once

#include "platform/system/Messages.h"

// Every message the workers send to the UI thread, in one list: a scan's to its session, and
// the start-up's own-address lookup to the window. Each carries its payload by
// value (PayloadOf), so nothing is read through a pointer cast from a number.
enum : UINT {
    WM_CHECKIP_RESULT = WM_USER + 1,   // TProbeEvent: one address settled
    WM_FINDHOST_END = WM_USER + 2,     // the name pass is over
    WM_CHECKIP_END = WM_USER + 3,      // posted after every result of the probe run
    WM_HISTORY_RECALL = WM_USER + 4,   // THistoryRecall: what the history held before this run
    WM_FINDHOST_NAME = WM_USER + 5,    // TNameEvent: one host's name is settled
    WM_HISTORY_RECORDED = WM_USER + 6, // TResult<void>: the run was written, or why not
    WM_LOCAL_ADDRESS = WM_USER + 7,    // std::optional<std::string>: what the host name resolves to
    WM_WATCH_HEARD = WM_USER + 8,      // TWatchInbox: senders heard since the last take
    WM_WATCH_LINK = WM_USER + 9,       // TListenReport: the link went down, came back, failed
    WM_WATCH_KNOWN = WM_USER + 10,     // TWatchKnown: the MACs the history holds
    WM_WATCH_RECORDED = WM_USER + 11,  // TResult<void>: sightings written, or why not
};
