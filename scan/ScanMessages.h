#pragma once

#include "platform/base/Result.h"
#include "platform/system/Messages.h"

#include <memory>
#include <optional>
#include <string>

class TProbeBatch;
struct TNameEvent;
struct TFactsEvent;
struct THistoryRecall;
struct TListenReport;
struct TWatchKnown;
struct TAddressCheckAnswer;
struct TDhcpServersAnswer;
struct TDhcpAnswer;
struct TDeviceAnswer;

// Every message the workers send to the UI thread, in one list: a scan's to its session, a
// watch's to its session, and the start-up's own-address lookup to the window. Each line names
// who posts it and who takes it; the payload each carries follows the list.
enum TScanMessage : UINT {
    WM_CHECKIP_RESULT = WM_USER + 1,   // probe engine's sink, TCheckIPThread: TScanSession
    WM_FINDHOST_END = WM_USER + 2,     // TFindHostNameThread, TScanSession: TScanSession
    WM_CHECKIP_END = WM_USER + 3,      // probe engine, the run's last TCheckIPThread: TScanSession
    WM_HISTORY_RECALL = WM_USER + 4,   // THistoryThread (Recall): TScanSession
    WM_FINDHOST_NAME = WM_USER + 5,    // TFindHostNameThread: TScanSession
    WM_HISTORY_RECORDED = WM_USER + 6, // THistoryThread (Record): TScanSession
    WM_LOCAL_ADDRESS = WM_USER + 7,    // StartLocalAddressLookup's worker: TfrmCheckIPs
    WM_WATCH_HEARD = WM_USER + 8,      // the watch listener's sink: TWatchSession
    WM_WATCH_LINK = WM_USER + 9,       // the watch listener's sink: TWatchSession
    WM_WATCH_KNOWN = WM_USER + 10,     // TWatchHistoryThread (Known): TWatchSession
    WM_WATCH_RECORDED = WM_USER + 11,  // TWatchHistoryThread (Record): TWatchSession
    WM_ADDRESS_CHECK = WM_USER + 12,   // StartAddressCheck's worker: TfrmCheckIPs
    WM_DHCP_SERVERS = WM_USER + 13,    // StartDhcpServersLookup's worker: TfrmCheckIPs
    WM_DHCP_READ = WM_USER + 14,       // StartDhcpRead's worker: TfrmCheckIPs
    WM_FINDHOST_FACTS = WM_USER + 15,  // TFindHostNameThread: TScanSession
    WM_FINDHOST_FACTS_END = WM_USER + 16, // TFindHostNameThread, TScanSession: TScanSession
    WM_DEVICE_CONFIRM = WM_USER + 17,     // TDeviceConfirmer's worker: TDeviceConfirmer
};

// Results settled since the session last took the batch.
template <> struct TMessagePayload<WM_CHECKIP_RESULT> : TCarries<std::shared_ptr<TProbeBatch>> {};
// Every host of the name pass is named, or the pass could not start.
template <> struct TMessagePayload<WM_FINDHOST_END> : TCarries<TNoPayload> {};
// Posted after every result of the probe run.
template <> struct TMessagePayload<WM_CHECKIP_END> : TCarries<TNoPayload> {};
// What the history held before this run.
template <> struct TMessagePayload<WM_HISTORY_RECALL> : TCarries<THistoryRecall> {};
// One host's name is settled.
template <> struct TMessagePayload<WM_FINDHOST_NAME> : TCarries<TNameEvent> {};
// The run was written, or why not.
template <> struct TMessagePayload<WM_HISTORY_RECORDED> : TCarries<TResult<void>> {};
// What the host name resolves to.
template <> struct TMessagePayload<WM_LOCAL_ADDRESS> : TCarries<std::optional<std::string>> {};
// Senders were heard: they wait in the session's inbox, which takes them all at once.
template <> struct TMessagePayload<WM_WATCH_HEARD> : TCarries<TNoPayload> {};
// The link went down, came back, or the listener failed.
template <> struct TMessagePayload<WM_WATCH_LINK> : TCarries<TListenReport> {};
// The MACs the history holds.
template <> struct TMessagePayload<WM_WATCH_KNOWN> : TCarries<TWatchKnown> {};
// Sightings written, or why not.
template <> struct TMessagePayload<WM_WATCH_RECORDED> : TCarries<TResult<void>> {};
// What the check before assigning an address found.
template <> struct TMessagePayload<WM_ADDRESS_CHECK> : TCarries<TAddressCheckAnswer> {};
// The DHCP servers that offered, or why none could be asked.
template <> struct TMessagePayload<WM_DHCP_SERVERS> : TCarries<TDhcpServersAnswer> {};
// What the DHCP servers' files and sockets hold, for one search.
template <> struct TMessagePayload<WM_DHCP_READ> : TCarries<TDhcpAnswer> {};
// What a host said of itself.
template <> struct TMessagePayload<WM_FINDHOST_FACTS> : TCarries<TFactsEvent> {};
// Nothing more will be heard of what the devices are; posted after WM_FINDHOST_END.
template <> struct TMessagePayload<WM_FINDHOST_FACTS_END> : TCarries<TNoPayload> {};
// The probe of a watch-list device's last address.
template <> struct TMessagePayload<WM_DEVICE_CONFIRM> : TCarries<TDeviceAnswer> {};
