#pragma once

#include <QAccessibleWidget>

class TqbCrtPanel;

// The console as assistive tools see it: a terminal whose text is the rows in view, one line a
// row, read through the text interface; nothing of it can be selected or edited.
class TCrtPanelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TCrtPanelAccessible(TqbCrtPanel* console);

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    // QAccessibleTextInterface
    void selection(int, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override;

private:
    QString Shown() const;
};
