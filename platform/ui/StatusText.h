#pragma once

#include <QLabel>

// A line of status that assistive tools meet as a notification: its name is what it says, and
// Announce shows it anew, which screen readers speak as they speak any notification that
// appears.
class TStatusText : public QLabel {
    Q_OBJECT

public:
    explicit TStatusText(QWidget* parent = nullptr);

    // The text on the screen, and the sentence assistive tools read for it (empty: the text).
    void SetStatus(const QString& shown, const QString& spoken = {});
    QString Spoken() const { return FSpoken.isEmpty() ? text() : FSpoken; }
    void Announce();

private:
    static void InstallAccessibleFactory();

    QString FSpoken;
};
