#include "scan/ScanReport.h"

#include "platform/net/MacText.h"
#include "scan/NameText.h"

#include <cstdio>

namespace {

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty())
            text += separator;
        text += item;
    }
    return text;
}

std::string JsonList(const std::vector<std::string>& items) {
    std::vector<std::string> quoted;
    for (const std::string& item : items)
        quoted.push_back(JsonString(item));
    return "[" + Join(quoted, ",") + "]";
}

std::vector<std::string> Columns(const TReportRow& row, TReportFormat format) {
    std::vector<std::string> columns{row.Address, row.State, row.Mac, row.Name, row.Source};
    if (format != TReportFormat::Plain) {
        columns.push_back(row.Vendor);
        columns.push_back(row.Seen);
        columns.push_back(Join(row.Flags, ","));
    }
    return columns;
}

std::string Json(const TReport& report) {
    std::string text = "{\"network\":" + JsonString(report.Network) +
                       ",\"time\":" + JsonString(report.Time) + ",\"hosts\":[";
    for (std::size_t i = 0; i < report.Rows.size(); ++i) {
        const TReportRow& row = report.Rows[i];
        text += i ? ",\n" : "\n";
        text += "{\"address\":" + JsonString(row.Address) + ",\"state\":" + JsonString(row.State);
        text += ",\"mac\":" + JsonString(row.Mac) + ",\"name\":" + JsonString(row.Name);
        text += ",\"source\":" + JsonString(row.Source);
        text += ",\"vendor\":" + JsonString(row.Vendor) + ",\"seen\":" + JsonString(row.Seen);
        text += ",\"flags\":" + JsonList(row.Flags);
        text += ",\"conflict_macs\":" + JsonList(row.ConflictMacs) + "}";
    }
    return text + "]}\n";
}

} // namespace

std::optional<TReportFormat> ParseReportFormat(std::string_view name) {
    if (name == "tsv")
        return TReportFormat::Tsv;
    if (name == "csv")
        return TReportFormat::Csv;
    if (name == "json")
        return TReportFormat::Json;
    return std::nullopt;
}

std::vector<TReportRow> ReportRows(const std::string& prefix, const TResultCells& cells,
                                   const THostNotesTable& notes, const TNameSources& sources,
                                   bool all) {
    std::vector<TReportRow> rows;
    for (int n = 1; n <= HostCount; ++n) {
        const TCellView cell = ReadCell(cells.Text(n));
        const bool inUse = cell.State == TCellState::InUse;
        if (!all && !inUse)
            continue;
        const THostNotes& host = notes[n - 1];
        TReportRow row;
        row.Address = prefix + std::to_string(n);
        row.State = inUse ? "in-use" : cell.State == TCellState::Free ? "free" : "unknown";
        if (inUse && host.Mac && *host.Mac != TMacAddress{})
            row.Mac = MacText(*host.Mac);
        row.Name = EscapeName(cell.Name);
        if (sources[n - 1])
            row.Source = NameSourceText(*sources[n - 1]);
        row.Vendor = EscapeName(host.Vendor.value_or(""));
        if (host.LastSeen)
            row.Seen = IsoTime(*host.LastSeen);
        for (const TMacAddress& mac : host.ConflictMacs)
            row.ConflictMacs.push_back(MacText(mac));
        if (!host.ConflictMacs.empty())
            row.Flags.push_back("conflict");
        if (host.Change.New)
            row.Flags.push_back("new");
        if (host.Change.MacChanged)
            row.Flags.push_back("changed");
        if (host.Change.Gone)
            row.Flags.push_back("gone");
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string FormatReport(const TReport& report, TReportFormat format) {
    if (format == TReportFormat::Json)
        return Json(report);
    std::string text;
    if (format == TReportFormat::Csv)
        text = "ADDRESS,STATE,MAC,NAME,SOURCE,VENDOR,SEEN,FLAGS\r\n";
    for (const TReportRow& row : report.Rows) {
        std::vector<std::string> columns = Columns(row, format);
        if (format == TReportFormat::Csv) {
            for (std::string& column : columns)
                column = CsvField(column);
            text += Join(columns, ",") + "\r\n";
        } else {
            text += Join(columns, "\t") + "\n"; // no field holds a tab: names are escaped
        }
    }
    return text;
}

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string JsonString(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            quoted += escaped;
        } else {
            quoted += c; // names are escaped to valid UTF-8 before they get here
        }
    }
    return quoted + "\"";
}

std::string FormatNetworkLine(const TNetworkMemory& memory) {
    return memory.Network + "\t" + std::to_string(memory.Runs) + " runs\tlast " +
           (memory.LastRun ? IsoTime(*memory.LastRun) : std::string("never")) + "\n";
}

std::string FormatHostHistory(const std::string& address, const TNetworkMemory& memory,
                              int hostNo) {
    const THostMemory& host = memory.Hosts[hostNo - 1];
    const std::string lead = address + "\t" + memory.Network + "\t";
    std::string text;
    if (host.LastSeen)
        text +=
            lead + "seen\t" + IsoTime(*host.LastSeen) + (host.InLastRun ? "\tlast run" : "") + "\n";
    for (const TSeenMac& mac : host.Macs)
        text += lead + "mac\t" + MacText(mac.Mac) + "\t" + IsoTime(mac.First) + "\t" +
                IsoTime(mac.Last) + "\n";
    for (const TSeenName& name : host.Names)
        text += lead + "name\t" + EscapeName(name.Name) + " (" + EscapeName(name.Source) + ")\t" +
                IsoTime(name.First) + "\t" + IsoTime(name.Last) + "\n";
    return text;
}
