/*
 * Gathers what listening heard of an address since the search and words it for the window.
 * NoteWatchEvent files events into a TWatchNotes, which HeardNotes later lays over the search's
 * notes and WatchNoteLines turns into text. Nothing here compares addresses, so the caller must
 * keep one TWatchNotes per address and file events in the order heard, since a later one replaces
 * an earlier one of its slot. The other functions keep no state: each words a single event or
 * notice.
 */
#include "main_window/WatchNotes.h"

#include "main_window/NetworkText.h"
#include "platform/base/MacAddress.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <chrono>

// The texts are the window's: its class is their translation context.
namespace {

QString Mac(const TMacAddress& mac) {
    return QString::fromStdString(MacText(mac));
}

QString Address(const TWatchEvent& event) {
    return QString::fromStdString(DottedHostOrder(event.Address));
}

// The MAC with its vendor, when one is known.
QString Device(const TWatchEvent& event) {
    return event.Vendor ? Mac(event.Mac) + " (" + VendorText(*event.Vendor) + ")" : Mac(event.Mac);
}

// Empty when the event carries no earlier MAC; the line built from it then has a blank in that
// place.
QString Previous(const TWatchEvent& event) {
    return event.PreviousMac ? Mac(*event.PreviousMac) : QString();
}

// Local time of day without a date. Qt takes the milliseconds as counted from the Unix epoch, so
// the event's clock must count from there too.
QString Clock(const TWatchEvent& event) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(event.Time.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(ms.count()).toString("HH:mm:ss");
}

// Drops the fraction: 12.9 s after the epoch gives 12. HeardNotes compares the result with
// LastSeen, so both must count from the same epoch.
THistoryTime Seconds(const TWatchEvent& event) {
    return std::chrono::duration_cast<std::chrono::seconds>(event.Time.time_since_epoch()).count();
}

} // namespace

// The order of the steps matters: an appearance replaces the notes outright, so the change must be
// laid over it afterwards, and the times come last, once InUse is settled. When nothing was heard,
// the search's notes come back as they were.
THostNotes HeardNotes(THostNotes notes, const TWatchNotes& heard) {
    if (heard.Appeared) {
        // Assigns a whole new THostNotes, so whatever the search noted of the address, such as its
        // IPv6 addresses or an earlier change, falls back to defaults and can't be taken for the
        // new device's.
        notes = {.InUse = true, .Mac = heard.Appeared->Mac, .Vendor = heard.Appeared->Vendor};
        notes.LastSeen = Seconds(*heard.Appeared);
    }
    if (heard.Change) {
        notes.InUse = true;
        notes.Change.MacChanged = true;
        notes.Change.PreviousMac = heard.Change->PreviousMac;
        notes.Mac = heard.Change->Mac;
        notes.Vendor = heard.Change->Vendor;
        notes.IPv6.clear(); // those of the MAC before
    }
    // A conflict alone doesn't mark the address in use, so its time counts only if the search or
    // another event did. The maximum keeps LastSeen from going back: with 1000 from the search, a
    // change at 1200 and a conflict at 1100, it ends at 1200.
    for (const auto* event : {&heard.Change, &heard.Conflict})
        if (*event && notes.InUse)
            notes.LastSeen = std::max(notes.LastSeen.value_or(0), Seconds(**event));
    return notes;
}

void NoteWatchEvent(TWatchNotes& notes, const TWatchEvent& event) {
    switch (event.Kind) {
    case TWatchEventKind::New:
        notes.Appeared = event;
        break;
    case TWatchEventKind::Changed:
    // Shares the slot with a plain change, so only the latest move is kept: after A to B and then
    // B to A, HeardNotes gives A as the MAC and B as the one before.
    case TWatchEventKind::FlipFlop:
        notes.Change = event;
        break;
    case TWatchEventKind::Conflict:
        notes.Conflict = event;
        break;
    case TWatchEventKind::Gone:
        // Empties all three slots, so HeardNotes adds nothing and WatchNoteLines gives no lines
        // until another event is filed.
        notes = {};
        break;
    case TWatchEventKind::Online: // the window keeps no watch list and sends no test event
    case TWatchEventKind::Offline:
    case TWatchEventKind::Test:
        break;
    }
}

TNoteLine WatchEventLine(const TWatchEvent& event) {
    const QString at = "[" + Clock(event) + "] ";
    switch (event.Kind) {
    case TWatchEventKind::New:
        // All values go into one arg call, which fills the places in a single pass: a "%1" inside
        // a vendor's name stays plain text. The third place is empty for a known MAC.
        return {clWhite, at + QCoreApplication::translate("TfrmCheckIPs",
                                                          "새 장치가 나타났습니다: %1, MAC %2%3")
                                  .arg(Address(event), Device(event),
                                       event.Known ? QString()
                                                   : QCoreApplication::translate(
                                                         "TfrmCheckIPs", " (처음 보는 MAC)"))};
    case TWatchEventKind::Changed:
        return {clYellow,
                at + QCoreApplication::translate("TfrmCheckIPs", "MAC 이 바뀌었습니다: %1, %2 → %3")
                         .arg(Address(event), Previous(event), Device(event))};
    case TWatchEventKind::FlipFlop:
        return {clYellow, at + QCoreApplication::translate("TfrmCheckIPs",
                                                           "두 MAC 을 오가고 있습니다: %1, %2 → %3")
                                   .arg(Address(event), Previous(event), Device(event))};
    case TWatchEventKind::Conflict:
        return {clRed, at + QCoreApplication::translate(
                                "TfrmCheckIPs",
                                "IP 충돌: %1 을(를) %2 와(과) %3 이(가) 함께 쓰고 있습니다.")
                                .arg(Address(event), Previous(event), Device(event))};
    case TWatchEventKind::Gone:
        return {clSilver,
                at + QCoreApplication::translate("TfrmCheckIPs", "응답이 없습니다: %1, MAC %2")
                         .arg(Address(event), Mac(event.Mac))};
    case TWatchEventKind::Online:
    case TWatchEventKind::Offline:
    case TWatchEventKind::Test:
        break;
    }
    // Online, offline and test events end here with a default line, not a worded one.
    return {};
}

// The order is fixed as appearance, change, conflict, whatever their times; the result is empty
// when nothing was heard.
std::vector<TNoteLine> WatchNoteLines(const TWatchNotes& notes) {
    std::vector<TNoteLine> lines;
    if (notes.Appeared)
        lines.push_back({clSilver, "  " + QCoreApplication::translate(
                                              "TfrmCheckIPs", "검색 뒤에 나타났습니다. (%1)")
                                              .arg(Clock(*notes.Appeared))});
    if (notes.Change)
        lines.push_back(
            {clYellow, "  " + QCoreApplication::translate(
                                  "TfrmCheckIPs", "검색 뒤에 MAC 이 바뀌었습니다: %1 → %2 (%3)")
                                  .arg(Previous(*notes.Change), Mac(notes.Change->Mac),
                                       Clock(*notes.Change))});
    if (notes.Conflict)
        lines.push_back({clRed, "  " + QCoreApplication::translate("TfrmCheckIPs",
                                                                   "검색 뒤에 IP 충돌: %1, %2 (%3)")
                                           .arg(Previous(*notes.Conflict), Mac(notes.Conflict->Mac),
                                                Clock(*notes.Conflict))});
    return lines;
}

TNoteLine WatchNoticeLine(const TWatchNotice& notice) {
    const QString reason = QString::fromStdString(notice.Reason);
    switch (notice.Kind) {
    case TWatchNotice::TKind::LinkDown:
        return {clYellow,
                QCoreApplication::translate(
                    "TfrmCheckIPs", "네트워크 연결이 끊겼습니다. 다시 연결되면 계속 듣습니다. (%1)")
                    .arg(reason)};
    case TWatchNotice::TKind::LinkUp:
        // The one notice whose Reason isn't shown.
        return {clSilver, QCoreApplication::translate("TfrmCheckIPs",
                                                      "네트워크 연결이 돌아와 계속 듣습니다.")};
    case TWatchNotice::TKind::Dropping:
        return {clYellow, QCoreApplication::translate("TfrmCheckIPs",
                                                      "ARP 가 너무 많아 넘치는 것은 버립니다. (%1)")
                              .arg(reason)};
    case TWatchNotice::TKind::Flood:
        return {clYellow,
                QCoreApplication::translate("TfrmCheckIPs", "ARP 가 너무 많아 한 줄로 줄입니다: %1")
                    .arg(reason)};
    case TWatchNotice::TKind::Failed:
        return {clRed,
                QCoreApplication::translate("TfrmCheckIPs", "네트워크를 들을 수 없습니다: %1")
                    .arg(reason)};
    case TWatchNotice::TKind::History:
        return {clRed,
                QCoreApplication::translate("TfrmCheckIPs", "검색 기록 오류: %1").arg(reason)};
    case TWatchNotice::TKind::HistoryBack:
        return {
            clSilver,
            QCoreApplication::translate("TfrmCheckIPs", "검색 기록을 다시 씁니다: %1").arg(reason)};
    }
    return {};
}

// The pair is the summary, then the body.
std::optional<std::pair<QString, QString>> WatchDesktopNotice(const TWatchEvent& event) {
    if (event.Kind == TWatchEventKind::New)
        return std::pair{
            QCoreApplication::translate("TfrmCheckIPs", "Lumvex: 새 장치"),
            QCoreApplication::translate("TfrmCheckIPs", "%1 에 %2 이(가) 나타났습니다.")
                .arg(Address(event), Device(event))};
    if (event.Kind == TWatchEventKind::Conflict)
        return std::pair{QCoreApplication::translate("TfrmCheckIPs", "Lumvex: IP 충돌"),
                         QCoreApplication::translate(
                             "TfrmCheckIPs", "%1 을(를) %2 와(과) %3 이(가) 함께 쓰고 있습니다.")
                             .arg(Address(event), Previous(event), Device(event))};
    return std::nullopt;
}
