#pragma once

#include <QString>

// A desktop notification through the freedesktop notification service on the session bus.
// Sent without waiting for an answer, so it never holds the caller; where no session bus or no
// service runs, nothing shows. False when there is no session bus to send it on.
bool ShowDesktopNotice(const QString& summary, const QString& body);
