#pragma once
// The one way every window of the program asks or tells the user something.
//
// Every message box, warning and yes/no question goes through plat::Prompter(), never through
// QMessageBox directly, so that tests answer it: a test installs a plat::ScriptedPrompter
// (plat::ScopedPrompter) with the answers it wants and reads what was asked afterwards; no test
// ever waits in a modal loop. The program installs the widget prompter (mainwindow/ui/WidgetPrompter.h)
// at start; without any, questions are answered with their default button and logged.
//
// Answers are the modal results the program tests for: 1 OK, 2 Cancel, 4 Retry, 6 Yes, 7 No, 8 All,
// 9 No to All, 10 Yes to All.
#include <QString>

#include <deque>
#include <memory>
#include <vector>

namespace plat {

enum PromptButton : int {
    pbYes = 1,
    pbNo = 2,
    pbOk = 4,
    pbCancel = 8,
    pbRetry = 16,
    pbAll = 128,
    pbNoToAll = 256,
    pbYesToAll = 512,
};

enum PromptResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrRetry = 4,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10
};

enum class PromptKind { Information, Warning, Error, Question };

struct PromptRequest {
    PromptKind kind = PromptKind::Information;
    QString title;
    QString text;
    int buttons = pbOk;        // a set of PromptButton bits
    int defaultButton = pbOk;  // the Enter button
    int cancelButton = 0;      // the Esc button, 0 for none
    // Questions that carry "Show this dialog again": its state in, the user's choice out.
    bool hasShowAgain = false;
    bool showAgain = true;
};

class IPrompter {
public:
    virtual ~IPrompter() = default;
    // Shows the request modally and answers the chosen button's result (mrCancel when the window
    // is closed by its close box); may change request.showAgain.
    virtual int Ask(PromptRequest &request) = 0;
};

// The installed prompter (a logging one that takes the default button when none is installed).
IPrompter &Prompter();
// Installs a prompter for the process; returns the one it replaces.
std::unique_ptr<IPrompter> SetPrompter(std::unique_ptr<IPrompter> prompter);

// Shorthands.
void ShowMessage(const QString &text, const QString &title = QString());
void ShowWarning(const QString &text, const QString &title = QString());
void ShowError(const QString &text, const QString &title = QString());
// A question with the buttons given; answers the result.
int AskQuestion(const QString &text, int buttons, int defaultButton, const QString &title = QString(),
                PromptKind kind = PromptKind::Question);

// The modal result a button bit stands for.
int ResultOfButton(int button);

// For tests: answers from a queue (the default button once the queue is empty) and keeps every
// request it was asked.
class ScriptedPrompter : public IPrompter {
public:
    struct Answer {
        int result = mrOk;
        bool showAgain = true;
    };
    int Ask(PromptRequest &request) override;
    void Queue(int result, bool showAgain = true) { answers.push_back({result, showAgain}); }

    std::deque<Answer> answers;
    std::vector<PromptRequest> asked;
};

// Installs a ScriptedPrompter for a scope and puts the old prompter back afterwards.
class ScopedPrompter {
public:
    ScopedPrompter();
    ~ScopedPrompter();
    ScriptedPrompter *operator->() { return m_prompter; }
    ScriptedPrompter &get() { return *m_prompter; }

private:
    ScriptedPrompter *m_prompter;
    std::unique_ptr<IPrompter> m_previous;
};

} // namespace plat
