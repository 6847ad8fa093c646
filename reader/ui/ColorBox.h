#pragma once
// A colour choice with names, as the reader's dialogs show colours of the settings and flags:
// the standard colours, a few extended ones, the system colours, and any other colour set on it
// (listed by its "$00BBGGRR" text). Values are TColor integers.
#include "platform/rtl/Color.h"

#include <QColor>
#include <QComboBox>

// The screen colour of a TColor (system colours as a standard light theme shows them).
QColor QColorOf(TColor colour);

class TColorBox : public QComboBox {
    Q_OBJECT
public:
    explicit TColorBox(QWidget *parent = nullptr);

    // Selects the colour, adding an entry for a colour the list does not hold.
    void SetSelected(TColor colour);
    TColor Selected() const;

signals:
    void colourChanged(TColor colour);

private:
    int addColour(TColor colour, const QString &name);
};
