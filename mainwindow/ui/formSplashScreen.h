#pragma once
// The splash window shown while the main form loads: a borderless picture, always on top and
// centred, with a text panel and a progress bar, faded in from a translucent start.
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;

class TfrmSplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int FormWidth = 545;
    static constexpr int FormHeight = 209;
    static constexpr int StartAlpha = 100;

    explicit TfrmSplashScreen(QWidget *parent = nullptr);
    ~TfrmSplashScreen() override;

    // Raises the opacity step by step to opaque, 10 ms apart, handling pending events between.
    void FadeIn();
    // Sets the bar's position, then its maximum, then the panel text (a blank before the text),
    // and repaints the panel at once.
    void SetStep(int max, int pos, const QString &text);

    int AlphaBlendValue() const { return FAlphaBlendValue; }
    // One fade step: +10, and from 246 on straight to 255 (16 steps from 100).
    static int NextFadeValue(int alpha);

    // The picture the window shows; fuchsia marks what is transparent.
    static QPixmap SplashPicture();

    QLabel *Image1 = nullptr;
    QLabel *pnlText = nullptr;
    QProgressBar *progressBar = nullptr;

    // The splash window while the main form loads (the application's Tag): the application owns it.
    static TfrmSplashScreen *ApplicationSplash();
    static TfrmSplashScreen *CreateApplicationSplash();
    static void FreeApplicationSplash(); // hides and frees it; nothing without one

private:
    void SetAlphaBlendValue(int alpha);

    int FAlphaBlendValue = StartAlpha;
};
