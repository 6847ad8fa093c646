#pragma once
// The popup's panel: a light grey face with a blue border, a caption bar on an orange-to-blue
// gradient with a close button, and the alert text below it in the alert markup (MiniMarkup.h).

#include <QWidget>

#include "alerter/MiniMarkup.h"

class QToolButton;

namespace plat {

class AlertPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int CaptionHeight = 18;
    static constexpr int CaptionIndent = 4;
    static constexpr int TextTopIndent = 10;

    explicit AlertPanel(QWidget *parent = nullptr);

    void SetText(const QString &markup);
    QString Text() const { return FText; }
    void SetCaption(const QString &markup);
    QString Caption() const { return FCaption; }
    QToolButton *CloseButton() const { return FCloseButton; }
    // Where the alert text is painted, in panel coordinates.
    QRect TextArea() const;

signals:
    void CloseClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The text's layout is made once per text and width, not on every frame of the animation.
    const MarkupLayout &TextLayout();

    QString FText;
    MarkupLayout FTextLayout;
    int FLayoutWidth = -1; // the width FTextLayout was made for; -1: none yet
    QString FCaption;
    QToolButton *FCloseButton; // child widget, owned by this panel
};

} // namespace plat
