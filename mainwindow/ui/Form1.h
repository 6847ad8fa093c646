#pragma once
// The main window. For now it takes the start address and the addresses handed over by other
// programs and lists them; opening them (browser tab, "Add Subscription") comes with the browser.
#include <QMainWindow>

#include <memory>

class QListWidget;
namespace plat {
class WindowEndpoint;
}

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Loads the window, starts taking hand-overs, frees the application's splash window.
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The hand-over message: answered with 1; the kind is the low byte; the text ends at its
    // first zero character (it is length-bounded by the message itself).
    qintptr WMCopyData(quint32 kind, const QString &text);
    // Opens an address for the user: kind 0 a page, kind 1 a feed (a feed link is turned into the
    // address it stands for); other kinds do nothing.
    void OpenStartAddress(const QString &text, quint8 kind);

    // The addresses opened so far, one row each, the kind in Qt::UserRole.
    QListWidget *lstStartAddresses = nullptr;

private:
    std::unique_ptr<plat::WindowEndpoint> FEndpoint;
};
