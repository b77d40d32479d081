#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>

class QWidget;

namespace testlib {

// One text of a window as it was drawn: its strongest pixel against the fill drawn beneath it.
struct TextReading
{
    QString text; // the control and which of its texts
    QColor ink;
    QColor fill;
    double contrast = 1; // 1 where no text could be seen at all
};

// Reads every text a user can see in window, each from renderings of the whole window cut to the text's
// place, so that the fill is whatever the window really draws beneath it (a parent's colour, a style
// sheet, a cell's band). A control's text is read by rendering it once as it is and once without it: its
// text colours made transparent, or, where that leaves the picture as it was (a style sheet's colour), its
// text taken away. What differs is the text; the fill is what lies under it, and the ink is the pixel
// there that stands out most, so that the edges of letters do not count against it. Line edits and text
// boxes are read with a sample typed into them, and with their placeholder where they show one. Cells
// and header sections of item views are read from one rendering each: the fill is their commonest
// colour, the ink the one that stands out most. Hidden controls are left out, and so is everything
// inside a control named in skipped.
QList<TextReading> readTexts(QWidget* window, const QList<const QWidget*>& skipped = {});

// Draws the application's letters unsmoothed from now on, so that the pixels readTexts finds in them are
// the text's colour itself: smoothed, thin letters at small sizes have no pixel of their full colour.
void drawTextUnsmoothed();

// Fusion's own palette, as a desktop without settings of its own gives it.
QPalette lightDesktopPalette();
// qt6ct's colour scheme "darker", as qt6ct hands it to every Qt program together with the Fusion style.
QPalette darkDesktopPalette();

} // namespace testlib
