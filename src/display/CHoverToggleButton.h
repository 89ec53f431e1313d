#pragma once

#include <QAbstractButton>
#include <QIcon>

namespace quorvant {

// A flat image button that shows a raised edge while the pointer is over it and a sunken edge
// while it is down. As a toggle (state 0 up, 1 down) every press flips the state; as a plain
// push button (state -1) it only clicks.
class CHoverToggleButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kPushButton = -1;
    static constexpr int kUp = 0;
    static constexpr int kDown = 1;

    explicit CHoverToggleButton(QWidget* parent = nullptr);

    int GetState() const { return m_state; }
    void SetState(int state);
    void SetBitmaps(const QIcon& normal, const QIcon& disabled = QIcon());
    void Enable(bool enabled);
    bool IsHovering() const { return m_hover; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void nextCheckState() override;
    QSize sizeHint() const override { return {28, 26}; }

private:
    int m_state = kPushButton;
    bool m_hover = false;
    QIcon m_normal;
    QIcon m_disabled;
};

}  // namespace quorvant
