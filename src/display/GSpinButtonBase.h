#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace quorvant {

// A number field: a text field with up and down arrows beside it. The arrows only supply
// directions and the size of a jump; the derived field keeps the value, its limits and its text.
// Every change made by the user (arrow, Enter, leaving the field) is reported with `Edited`, so a
// dialog can couple fields as they are edited.
class GSpinButtonBase : public QWidget {
    Q_OBJECT

public:
    explicit GSpinButtonBase(QWidget* parent = nullptr);

    QLineEdit* TextField() const { return m_edit; }

    // One move of the arrow control by `positionDelta` positions (positive is up). The arrow
    // buttons move by one; the wheel by its notches.
    void ArrowMoved(int positionDelta);

Q_SIGNALS:
    void Edited();

protected:
    // Changes the value for an arrow move; true when the value changed.
    virtual bool StepBy(int positionDelta) = 0;
    // Whether a typed character may go into the field as it stands.
    virtual bool AcceptsCharacter(QChar typed) const = 0;
    // Reads the text back into the value and shows the value in its normal form.
    virtual void Reread() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool FilterKeyPress(QKeyEvent* event);
    void RereadAndNotify();

    QLineEdit* m_edit;
    QToolButton* m_up;
    QToolButton* m_down;
};

}  // namespace quorvant
