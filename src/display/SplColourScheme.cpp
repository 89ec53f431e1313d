/*
 * Builds the full colour table for one scheme number and returns it by value, so a caller can look
 * a colour up without knowing which scheme is active. The scheme is filled by position, so the
 * order of the values below has to stay that of the Entry numbers and then of the button fields in
 * the header.
 */
#include "display/SplColourScheme.h"

namespace quorvant {

SplColourScheme SplColourScheme::ForChoice(int choice)
{
    if (choice < 0 || choice >= kChoiceCount) {
        choice = 0;
    }
    // Only the panels and the background differ between the schemes.
    static const QColor kPanels[kChoiceCount] = {{0, 0, 96}, {0, 0, 80}, {0, 80, 0}};
    static const QColor kBackgrounds[kChoiceCount] = {{96, 96, 192}, {32, 32, 112}, {0, 40, 0}};
    SplColourScheme scheme{{
                               QColor(255, 255, 128),
                               QColor(255, 80, 80),
                               QColor(255, 255, 128),
                               QColor(255, 140, 80),
                               QColor(255, 255, 255),
                               kPanels[choice],
                               QColor(96, 0, 0),
                               kBackgrounds[choice],
                               QColor(192, 0, 0),
                           },
                           QColor(96, 96, 220),
                           QColor(160, 160, 255),
                           QColor(40, 40, 96),
                           QColor(64, 64, 192)};
    // Choices 0 and 1 share the blue button colours set above.
    if (choice == 2) {
        scheme.buttonBorder = QColor(96, 220, 96);
        scheme.buttonBorderHover = QColor(160, 255, 160);
        scheme.buttonFace = QColor(40, 96, 40);
        scheme.buttonFaceHover = QColor(64, 192, 64);
    }
    return scheme;
}

}  // namespace quorvant
