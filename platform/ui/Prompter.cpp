/*
 * Routes the program's messages and questions through one process-wide prompter, which tests can
 * swap. The shorthands build a PromptRequest and hand it to whatever is installed at that moment.
 * A logging prompter fills the slot at first use and whenever null is installed, so there is
 * always one to ask.
 */
#include "platform/ui/Prompter.h"

#include <QtDebug>


namespace plat {

namespace {

class LoggingPrompter : public IPrompter {
public:
    int Ask(PromptRequest &request) override
    {
        qWarning("Quillbox: %s: %s", qUtf8Printable(request.title), qUtf8Printable(request.text));
        return ResultOfButton(request.defaultButton);
    }
};

std::unique_ptr<IPrompter> &installed()
{
    static std::unique_ptr<IPrompter> prompter = std::make_unique<LoggingPrompter>();
    return prompter;
}

} // namespace

IPrompter &Prompter()
{
    return *installed();
}

std::unique_ptr<IPrompter> SetPrompter(std::unique_ptr<IPrompter> prompter)
{
    // The old prompter is moved out first; the assignment below would destroy it otherwise.
    std::unique_ptr<IPrompter> previous = std::move(installed());
    installed() = prompter ? std::move(prompter) : std::make_unique<LoggingPrompter>();
    return previous;
}

int ResultOfButton(int button)
{
    // Takes exactly one bit: pbYes | pbNo is 3, matches no case and gives mrCancel, as 0 does.
    // Bits and results are different numbers: pbOk is 4, but a result of 4 is mrRetry.
    switch (button) {
    case pbYes:
        return mrYes;
    case pbNo:
        return mrNo;
    case pbOk:
        return mrOk;
    case pbCancel:
        return mrCancel;
    case pbRetry:
        return mrRetry;
    case pbAll:
        return mrAll;
    case pbNoToAll:
        return mrNoToAll;
    case pbYesToAll:
        return mrYesToAll;
    default:
        return mrCancel;
    }
}

static void tell(PromptKind kind, const QString &text, const QString &title)
{
    PromptRequest request;
    request.kind = kind;
    request.text = text;
    request.title = title;
    Prompter().Ask(request);
}

void ShowMessage(const QString &text, const QString &title)
{
    tell(PromptKind::Information, text, title);
}

void ShowWarning(const QString &text, const QString &title)
{
    tell(PromptKind::Warning, text, title.isEmpty() ? QStringLiteral("Warning") : title);
}

void ShowError(const QString &text, const QString &title)
{
    tell(PromptKind::Error, text, title.isEmpty() ? QStringLiteral("Error") : title);
}

int AskQuestion(const QString &text, int buttons, int defaultButton, const QString &title, PromptKind kind)
{
    PromptRequest request;
    request.kind = kind;
    request.text = text;
    request.title = title;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return Prompter().Ask(request);
}

int ScriptedPrompter::Ask(PromptRequest &request)
{
    // The copy is taken before answering, so it shows the request as it came, except for
    // showAgain, which a queued answer overwrites in both.
    asked.push_back(request);
    if (answers.empty())
        return ResultOfButton(request.defaultButton);
    const Answer answer = answers.front();
    answers.pop_front();
    request.showAgain = answer.showAgain;
    asked.back().showAgain = answer.showAgain;
    return answer.result;
}

ScopedPrompter::ScopedPrompter()
{
    auto prompter = std::make_unique<ScriptedPrompter>();
    // The plain pointer is taken before ownership moves to the installed slot.
    m_prompter = prompter.get();
    m_previous = SetPrompter(std::move(prompter));
}

ScopedPrompter::~ScopedPrompter()
{
    // The scripted prompter this returns is destroyed at once, so its recorded requests must be
    // read within the scope. Nested scopes must end innermost first.
    SetPrompter(std::move(m_previous));
}

} // namespace plat
