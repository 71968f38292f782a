/*
 * Keeps the text of each host's cell and splits such a text back into state, number and name. Host
 * numbers outside 1 to CellCount are ignored, or read as empty.
 */
#include "scan/ResultCells.h"

void TResultCells::Clear() {
    for (auto& text : FTexts)
        text.clear();
}

void TResultCells::ClearHost(int hostNo) {
    if (hostNo >= 1 && hostNo <= CellCount)
        FTexts[hostNo - 1].clear();
}

void TResultCells::SetProbeResult(int hostNo, LPARAM code) {
    if (hostNo < 1 || hostNo > CellCount)
        return;
    // Overwrites the whole text, so a name appended earlier is lost.
    FTexts[hostNo - 1] = (code == 1 ? "*" : "") + std::to_string(hostNo);
}

void TResultCells::AppendName(int hostNo, std::string_view name) {
    if (hostNo < 1 || hostNo > CellCount)
        return;
    auto& text = FTexts[hostNo - 1];
    text += ',';
    text += name;
}

const std::string& TResultCells::Text(int hostNo) const {
    static const std::string none;
    return hostNo < 1 || hostNo > CellCount ? none : FTexts[hostNo - 1];
}

// "*12,nas" reads as in use, "12" and "nas". The first comma splits, so a name may hold further
// commas. The views point into text, which must outlive them.
TCellView ReadCell(std::string_view text) {
    TCellView view;
    if (text.empty())
        return view;
    view.State = text.front() == '*' ? TCellState::InUse : TCellState::Free;
    const auto comma = text.find(',');
    const std::size_t numberStart = view.State == TCellState::InUse ? 1 : 0;
    if (comma == std::string_view::npos) {
        view.Number = text.substr(numberStart);
        return view;
    }
    view.Number = text.substr(numberStart, comma > numberStart ? comma - numberStart : 0);
    view.Name = text.substr(comma + 1);
    view.HasName = true;
    return view;
}
