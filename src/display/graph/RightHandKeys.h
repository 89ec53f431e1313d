#pragma once

#include <QObject>

namespace quorvant {

// Whether the right Shift key and the right Alt key are both held down. Qt's modifier flags do
// not tell left from right, so the keys are followed by their native key symbols as the
// application receives them.
class RightHandKeys : public QObject {
public:
    explicit RightHandKeys(QObject* parent = nullptr);
    ~RightHandKeys() override;

    bool BothHeld() const { return m_shift && m_alt; }

    // Native key symbols (X11) of the right-hand keys.
    static constexpr quint32 kShiftRight = 0xffe2;
    static constexpr quint32 kAltRight = 0xffea;
    static constexpr quint32 kAltGr = 0xfe03;      // what the right Alt key is on many layouts
    static constexpr quint32 kMetaRight = 0xffe8;  // and on keymaps that pair Alt with Meta

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_shift = false;
    bool m_alt = false;
};

}  // namespace quorvant
