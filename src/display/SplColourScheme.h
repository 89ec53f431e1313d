#pragma once

#include <QColor>

namespace quorvant {

// The SPL window's colours for one of its three schemes (0 Blue, 1 Dark Blue, 2 Green).
struct SplColourScheme {
    enum Entry {
        kLabel = 0,        // labels; values below their warning level
        kAlarm = 1,        // level values at or above the warning; the overload banner
        kBudget = 2,       // the budget items; guideline 4 Leq values just below 99 dB
        kBudgetAlarm = 3,  // the budget items while overloaded
        kFooter = 4,       // the footer text
        kPanel = 5,        // the two boxes and the lower area
        kPanelAlarm = 6,   // the same while overloaded
        kBackground = 7,   // the window background
        kBackgroundAlarm = 8,
        kEntryCount = 9,
    };

    static constexpr int kChoiceCount = 3;

    // A choice outside 0..2 gets the first scheme.
    static SplColourScheme ForChoice(int choice);

    QColor Entry(int entry) const { return entries[entry]; }
    QColor Panel(bool overload) const { return entries[overload ? kPanelAlarm : kPanel]; }
    QColor Background(bool overload) const
    {
        return entries[overload ? kBackgroundAlarm : kBackground];
    }
    QColor ButtonBorder(bool hovered) const { return hovered ? buttonBorderHover : buttonBorder; }
    QColor ButtonFace(bool hovered) const { return hovered ? buttonFaceHover : buttonFace; }

    QColor entries[kEntryCount];
    QColor buttonBorder;
    QColor buttonBorderHover;
    QColor buttonFace;
    QColor buttonFaceHover;
};

// Fixed value colours that do not follow the scheme.
inline const QColor kSplRed(255, 0, 0);
inline const QColor kSplGreen(0, 255, 0);
inline const QColor kSplGrey(160, 160, 160);
inline const QColor kSplWhite(255, 255, 255);
inline const QColor kSplAmber(255, 176, 0);  // a limit profile's warning

}  // namespace quorvant
