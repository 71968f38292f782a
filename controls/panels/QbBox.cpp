/*
 * Runs a captioned box that is painted along one path: paintEvent and PaintTo both end in the
 * virtual Paint, so a subclass changes the look by overriding that alone. The plain setters store
 * a value and schedule a repaint with update(), while a new or lost palette repaints at once. A
 * left mouse release, Enter or Space, and a press from an assistive tool all reach the same
 * OnClick. The owner may leave a callback empty, so each is tested before its call.
 */
#include "controls/panels/QbBox.h"

#include "controls/panels/QbPal.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr int MinBorderThick = 1;
constexpr int MaxBorderThick = 6;

// focusPolicy() is a set of flags, so Qt::StrongFocus counts here as well as Qt::TabFocus, while
// Qt::ClickFocus does not.
bool TakesTab(const QWidget& widget) {
    return widget.focusPolicy() & Qt::TabFocus;
}

// Named by its caption unless the owner gave it a name; pressed as a click.
class TqbBoxAccessible : public QAccessibleWidget {
public:
    explicit TqbBoxAccessible(TqbBox* box) : QAccessibleWidget(box) {}

    QAccessible::Role role() const override {
        return TakesTab(*Box()) ? QAccessible::Link : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && Box()->accessibleName().isEmpty())
            return Box()->Caption();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // Offered only while a press would do something. doAction tests the same condition again,
        // since it can be called without this list having been read.
        if (TakesTab(*Box()) && Box()->OnClick)
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && TakesTab(*Box()) && Box()->OnClick)
            Box()->OnClick(Box());
        else
            QAccessibleWidget::doAction(action);
    }

private:
    TqbBox* Box() const { return static_cast<TqbBox*>(widget()); }
};

QAccessibleInterface* BoxAccessibleFactory(const QString&, QObject* object) {
    // Qt asks the factory about objects of other classes too; null leaves them to the next
    // factory.
    auto* box = qobject_cast<TqbBox*>(object);
    return box ? new TqbBoxAccessible(box) : nullptr;
}

} // namespace

TqbBox::TqbBox(TComponent* owner, QWidget* parent) : QWidget(parent), TComponent(owner) {
    setGeometry(0, 0, 100, 30);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QAccessible::installFactory(BoxAccessibleFactory); // once: a factory is kept only once
}

void TqbBox::SetBorder(TBorders value) {
    FBorder = value;
    update();
}

void TqbBox::SetBorderThick(int value) {
    if (value < MinBorderThick || value > MaxBorderThick)
        return;
    FBorderThick = value;
    update();
}

// Setting the same palette again returns early, so its free notice is neither dropped nor asked
// for twice.
void TqbBox::SetColorPalette(TqbPalette* value) {
    if (value == FColorPalette)
        return;
    if (FColorPalette)
        RemoveFreeNotification(FColorPalette);
    FColorPalette = value;
    // A palette of another owner tells its end through the free notice.
    FreeNotification(FColorPalette);
    repaint();
}

void TqbBox::SetColor(TColor value) {
    FColor = value;
    update();
}

void TqbBox::SetCaption(const QString& value) {
    FCaption = value;
    update();
}

void TqbBox::SetAlignment(TAlignment value) {
    FAlignment = value;
    update();
}

void TqbBox::SetFont(const TFontSpec& value) {
    FFont = value;
    update();
}

// Leaves CapX and CapY at -1, which means an aligned caption. This is not virtual: TqbCBox hides
// it with its own version, and Paint below always uses this one.
TPanelCaption TqbBox::CaptionState() const {
    return {FCaption, FFont, FAlignment};
}

void TqbBox::Paint(TBitmap& bitmap) {
    // Border 0 chooses no side, so the black given as border colour never shows, whatever
    // SetBorder or the palette hold.
    PaintFlat(bitmap, {width(), height(), FColor, 0, clBlack, CaptionState()});
}

void TqbBox::PaintTo(TBitmap& bitmap) {
    Paint(bitmap);
}

void TqbBox::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Without this the box would keep a pointer to a freed palette and read it at a later paint.
    if (operation == opRemove && component == FColorPalette) {
        FColorPalette = nullptr;
        repaint();
    }
}

void TqbBox::paintEvent(QPaintEvent*) {
    // Starts at 0 by 0 with only the pixel ratio of the screen set; the size comes from Paint.
    TBitmap bitmap(0, 0, devicePixelRatioF());
    Paint(bitmap);
    DrawBitmapOn(*this, 0, 0, bitmap);
}

void TqbBox::enterEvent(QEnterEvent*) {
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TqbBox::leaveEvent(QEvent*) {
    if (OnMouseLeave)
        OnMouseLeave(this);
}

// Qt sends the release to the widget where the button went down, even if the pointer has left it.
// The rect() test therefore drops a press that is dragged off and let go outside.
void TqbBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick)
        OnClick(this);
}

void TqbBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (OnClick)
            OnClick(this);
        break;
    // Other keys go to the base class, which ignores them so that the parent can have them. The
    // three press keys stop here even when OnClick is empty.
    default:
        QWidget::keyPressEvent(event);
    }
}

void TqbBox::focusInEvent(QFocusEvent*) {
    if (OnEnter)
        OnEnter(this);
}

void TqbBox::focusOutEvent(QFocusEvent*) {
    if (OnExit)
        OnExit(this);
}
