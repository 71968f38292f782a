/*
 * Turns what is known of one host into short coloured lines, which the console writes and the
 * tooltip joins into one text. The line builders keep no state and depend only on their arguments;
 * those returning an optional give none when there is nothing to say, so a caller appends only
 * what it gets. Each line starts with two blanks that indent it on the console and that
 * CellNoteHint trims off.
 */
#include "main_window/CellNotes.h"

#include "controls/console/qbCrt.h"
#include "main_window/NetworkText.h"
#include "platform/base/MacAddress.h"
#include "platform/net/ArpConflict.h"
#include "scan/AddressFormat.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

struct TText {
    Q_DECLARE_TR_FUNCTIONS(CellNotes)
};

QString Mac(const TMacAddress& mac) {
    return QString::fromStdString(MacText(mac));
}

// "MAC (NAME)", or either alone.
QString Holder(const TDhcpAddressState& state) {
    // With a MAC and a name this gives "MAC (NAME)"; the brackets go only round a name that
    // follows a MAC. With neither, a fixed phrase for an unknown client keeps the lease or
    // reservation line from having an empty holder.
    QString text = state.Mac ? Mac(*state.Mac) : QString();
    const QString name = NetworkText(state.Name);
    if (!name.isEmpty())
        text += text.isEmpty() ? name : " (" + name + ")";
    return text.isEmpty() ? TText::tr("알 수 없는 클라이언트") : text;
}

// "fd77::5 (unique-local, 2027-01-04 10:50 확인)", temporary ones saying so.
QString IPv6Item(const THostIPv6& address) {
    QStringList about{KindText(address.Kind)};
    if (address.Temporary)
        about << TText::tr("임시");
    about << TText::tr("%1 확인").arg(LocalTimeText(address.Last));
    return QString::fromStdString(address.Address) + " (" + about.join(", ") + ")";
}

} // namespace

QString LocalTimeText(THistoryTime time) {
    // THistoryTime counts seconds since the epoch; Qt converts it to the local time zone here, so
    // the same record reads differently on a machine in another zone.
    return QDateTime::fromSecsSinceEpoch(time).toString("yyyy-MM-dd HH:mm");
}

std::optional<TNoteLine> DhcpNoteLine(const TDhcpAddressState& state, bool inUse) {
    const QString source = NetworkText(state.Source);
    QString text;
    switch (state.State) {
    case TDhcpState::None:
        return std::nullopt;
    case TDhcpState::Pool:
        text = TText::tr("  DHCP 풀 %1–%2 안의 IP 입니다. (%3)")
                   .arg(QString::fromStdString(DottedHostOrder(state.Pool.First)),
                        QString::fromStdString(DottedHostOrder(state.Pool.Last)), source);
        break;
    case TDhcpState::Leased:
        // Expires is dereferenced only in the first form. A lease without an end uses a text with
        // one placeholder fewer, where the source is %2 and not %3, so a change to either text
        // must keep its own numbering.
        text = state.Expires
                   ? TText::tr("  DHCP 임대: %1, %2 까지 (%3)")
                         .arg(Holder(state), LocalTimeText(*state.Expires), source)
                   : TText::tr("  DHCP 임대: %1, 만료 없음 (%2)").arg(Holder(state), source);
        break;
    case TDhcpState::Reserved:
        text = TText::tr("  DHCP 예약: %1 (%2)").arg(Holder(state), source);
        break;
    }
    return TNoteLine{inUse ? clSilver : clYellow, text};
}

std::vector<TNoteLine> CellNoteLines(const THostNotes& notes) {
    std::vector<TNoteLine> lines;
    // The MAC and IPv6 lines appear only for a host in use; a free address that still has a MAC in
    // its notes does not show it.
    if (notes.InUse && notes.Mac) {
        QString text = "  MAC: " + Mac(*notes.Mac);
        if (notes.Vendor)
            text += " (" + VendorText(*notes.Vendor) + ")";
        // The flag alone is not enough: PreviousMac is optional and is dereferenced here, so both
        // are tested.
        if (notes.Change.MacChanged && notes.Change.PreviousMac)
            text += TText::tr(", 이전 MAC: %1").arg(Mac(*notes.Change.PreviousMac));
        lines.push_back({clSilver, text});
    }
    if (notes.InUse && !notes.IPv6.empty()) {
        QStringList addresses;
        for (const THostIPv6& address : notes.IPv6)
            addresses << IPv6Item(address);
        lines.push_back({clSilver, "  IPv6: " + addresses.join(", ")});
    }
    const auto& before = notes.Change.LastSeen;
    // At most one of these three lines is written, and the order of the tests matters. A host that
    // is new since the last search may still have an older sighting in "before"; testing New first
    // reports it as newly appeared with that time in brackets, not as in use last time too. The
    // free case reads notes.LastSeen, the other two Change.LastSeen. An address marked Gone but
    // without a LastSeen gets no line.
    if (!notes.InUse && notes.LastSeen)
        lines.push_back(
            {clSilver,
             TText::tr("  마지막 사용: %1").arg(LocalTimeText(*notes.LastSeen)) +
                 (notes.Change.Gone ? TText::tr(" (지난 검색 이후 사라졌습니다.)") : QString())});
    else if (notes.InUse && notes.Change.New)
        lines.push_back(
            {clSilver, TText::tr("  지난 검색 이후 새로 나타났습니다.") +
                           (before ? TText::tr(" (마지막 사용: %1)").arg(LocalTimeText(*before))
                                   : QString())});
    else if (notes.InUse && before)
        lines.push_back(
            {clSilver,
             TText::tr("  지난 검색에서도 사용 중이었습니다. (%1)").arg(LocalTimeText(*before))});
    if (!notes.ConflictMacs.empty()) {
        // The others that answered: the address's own MAC is the one the first line gives.
        QStringList macs;
        // With conflict MACs A and B and the host's own MAC A, only B is listed. When notes.Mac is
        // empty, the comparison holds for every entry and both are listed.
        for (const TMacAddress& mac : notes.ConflictMacs)
            if (mac != notes.Mac)
                macs << Mac(mac);
        // If the host's own MAC was the only entry, the filter leaves nothing; the whole list is
        // then used, so the red line still names a MAC.
        if (macs.isEmpty())
            for (const TMacAddress& mac : notes.ConflictMacs)
                macs << Mac(mac);
        lines.push_back(
            {clRed, TText::tr("  IP 충돌: %1 이(가) 함께 응답했습니다.").arg(macs.join(", "))});
        // Tests the whole list, not the filtered one, so a virtual router's MAC counts even when
        // it is the host's own and was left out above.
        if (AnyVirtualRouter(notes.ConflictMacs))
            lines.push_back(
                {clYellow, TText::tr("  가상 라우터(VRRP/HSRP) MAC 이 함께 응답했습니다. "
                                     "라우터 이중화이면 충돌이 아닙니다.")});
    }
    return lines;
}

std::optional<TNoteLine> NameNoteLine(const QString& name, std::optional<TNameSource> source) {
    if (name.isEmpty())
        return std::nullopt;
    // NameSourceName is empty for Address, so the form with a source would end in empty brackets;
    // such a name is shown without them.
    if (!source || *source == TNameSource::Address)
        return TNoteLine{clSilver, TText::tr("  이름: %1").arg(name)};
    return TNoteLine{clSilver, TText::tr("  이름: %1 (%2)").arg(name, NameSourceName(*source))};
}

std::optional<TNoteLine> KindNoteLine(const TDeviceKind& kind) {
    // Evidence decides whether there is a line at all: a kind without evidence gives none, and
    // evidence without a kind gives the silver "unknown kind" line.
    if (kind.Evidence.empty())
        return std::nullopt;
    const QString evidence = NetworkText(EvidenceText(kind));
    if (kind.Kind.empty())
        return TNoteLine{clSilver, TText::tr("  종류 불명: %1").arg(evidence)};
    return TNoteLine{clAqua,
                     TText::tr("  종류: %1 (%2)").arg(QString::fromStdString(kind.Kind), evidence)};
}

TNoteLine LastSeenNoteLine(THistoryTime time) {
    return {clSilver, TText::tr("  마지막 확인: %1").arg(LocalTimeText(time))};
}

QString NameSourceName(TNameSource source) {
    switch (source) {
    case TNameSource::Dns:
        return QStringLiteral("DNS");
    case TNameSource::Mdns:
        return QStringLiteral("mDNS");
    case TNameSource::Netbios:
        return QStringLiteral("NetBIOS");
    case TNameSource::Upnp:
        return QStringLiteral("UPnP");
    case TNameSource::Dhcp:
        return QStringLiteral("DHCP");
    case TNameSource::Address:
        break;
    }
    return {};
}

void WriteCellNotes(TqbCrt& crt, const std::vector<TNoteLine>& lines) {
    for (const TNoteLine& line : lines)
        crt.WriteLnColor(line.Color, line.Text);
}

QString CellNoteHint(const QString& address, const std::vector<TNoteLine>& lines) {
    QStringList text{address};
    for (const TNoteLine& line : lines)
        text << line.Text.trimmed();
    return text.join('\n');
}
