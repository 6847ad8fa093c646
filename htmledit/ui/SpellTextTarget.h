#pragma once
// The checker's view of Qt's text controls: QPlainTextEdit stands for the plain memo ("TCustomMemo"),
// QTextEdit for the rich edit ("TCustomRichEdit"); any other widget is refused by the checker.
#include "htmledit/proofing/Spellers.h"

class QWidget;

class TTextControlSpellTarget : public ISpellTarget {
public:
    explicit TTextControlSpellTarget(QWidget *control);
    QString Name() const override;
    QStringList ClassChain() const override;
    QString Text() const override;
    int SelStart() const override;
    int SelLength() const override;
    void SetSelection(int start, int length) override;
    void ReplaceSelection(const QString &text) override;

private:
    QWidget *m_control;
};
