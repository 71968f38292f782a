#pragma once

#include "platform/draw/Color.h"
#include "scan/HostNotes.h"

#include <QString>

#include <vector>

class TqbCrt;

struct TNoteLine {
    TColor Color = clSilver;
    QString Text;
};

// What the click report adds after its own lines, one line each where known: the MAC and its
// vendor, when the address was last in use, and the MACs of a conflict.
std::vector<TNoteLine> CellNoteLines(const THostNotes& notes);

void WriteCellNotes(TqbCrt& crt, const std::vector<TNoteLine>& lines);

// The same lines as a tooltip: one text, without the leading blanks.
QString CellNoteHint(const QString& address, const std::vector<TNoteLine>& lines);
