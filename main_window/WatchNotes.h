#pragma once

#include "main_window/CellNotes.h"
#include "scan/WatchSession.h"

#include <QString>

#include <optional>
#include <vector>

// What listening between searches found of one address.
struct TWatchNotes {
    std::optional<TWatchEvent> Appeared; // new
    std::optional<TWatchEvent> Change;   // the last changed or flip-flop
    std::optional<TWatchEvent> Conflict; // the last conflict
};

// The notes of the search brought up to what listening heard since: a device that appeared is
// in use with its MAC and vendor, a changed MAC is the current one with the one before it,
// and each event is a sighting.
THostNotes HeardNotes(THostNotes searched, const TWatchNotes& heard);

// Files an event under its kind.
void NoteWatchEvent(TWatchNotes& notes, const TWatchEvent& event);

// The console's line for an event, coloured as the console's other lines: white for a device
// that appeared, yellow for a MAC that changed, red for a conflict, silver for one gone.
TNoteLine WatchEventLine(const TWatchEvent& event);

// The click report's and the tooltip's lines for what listening found.
std::vector<TNoteLine> WatchNoteLines(const TWatchNotes& notes);

// The console's line for a notice of the watch.
TNoteLine WatchNoticeLine(const TWatchNotice& notice);

// The desktop notification's summary and body for an event worth one (new and conflict); none
// for the others.
std::optional<std::pair<QString, QString>> WatchDesktopNotice(const TWatchEvent& event);
