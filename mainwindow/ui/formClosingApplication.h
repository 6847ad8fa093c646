#pragma once
// The closing window shown while the program ends: a step text and a bar that advances by one per
// step. TShowFormThread owns it; every window belongs to the main thread, so the object shows and
// updates it there, repainting at once between the steps of the shut-down.
#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;

class TfrmClosingApplication : public QDialog {
    Q_OBJECT
public:
    explicit TfrmClosingApplication(QWidget *owner = nullptr);
    QLabel *lblClosing = nullptr;
    QProgressBar *pgBar = nullptr;
};

class TShowFormThread {
public:
    explicit TShowFormThread(int steps);
    ~TShowFormThread();
    void Start(QWidget *centreOn);
    void Step(const QString &text);
    void SetSteps(int steps);
    TfrmClosingApplication *Form() const { return m_form.get(); }

private:
    std::unique_ptr<TfrmClosingApplication> m_form;
};
