#pragma once

#include "platform/draw/Color.h"
#include "scan/DeviceKind.h"
#include "scan/HostNotes.h"
#include "scan/NameSource.h"
#include "scan/dhcp/DhcpState.h"

#include <QString>

#include <optional>
#include <vector>

class TqbCrt;

struct TNoteLine {
    TColor Color = clSilver;
    QString Text;
};

// What the click report adds after its own lines, one line each where known: the MAC and its
// vendor, its IPv6 addresses, when the address was last in use, and the other MACs of a
// conflict.
std::vector<TNoteLine> CellNoteLines(const THostNotes& notes);

// The tooltip's line of the host's whole name and where it came from; none without a name.
std::optional<TNoteLine> NameNoteLine(const QString& name, std::optional<TNameSource> source);
// What the device is and the evidence ("printer: mDNS _ipp._tcp"), or the evidence alone when
// it decides no kind; none when the device said nothing.
std::optional<TNoteLine> KindNoteLine(const TDeviceKind& kind);
// The tooltip's line of when the host was last seen in use.
TNoteLine LastSeenNoteLine(THistoryTime time);
// What a DHCP source says of the address, and which one: a warning for a free address, a note
// for one in use; none without a state.
std::optional<TNoteLine> DhcpNoteLine(const TDhcpAddressState& state, bool inUse);
// "yyyy-MM-dd HH:mm" in the local time zone.
QString LocalTimeText(THistoryTime time);
// "DNS", "mDNS", "NetBIOS", "UPnP"; empty for the address itself.
QString NameSourceName(TNameSource source);

void WriteCellNotes(TqbCrt& crt, const std::vector<TNoteLine>& lines);

// The same lines as a tooltip: one text, without the leading blanks.
QString CellNoteHint(const QString& address, const std::vector<TNoteLine>& lines);
