#pragma once
// A layout window for tests: it writes "name:id" into a shared log for every message it is
// offered that is not handled yet, handles the ids it is told to, counts its paints and makes a
// plain hint object when its hint is due.
#include "htmledit/zpWindowManager.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <set>

class ProbeWindow : public TzpWindow {
public:
    ProbeWindow(TzpWindow *parent, QString name, QStringList *log)
        : TzpWindow(parent), Name(std::move(name)), Log(log)
    {
    }

    void HandleMessage(TzpMessage &message) override
    {
        TzpWindow::HandleMessage(message);
        if (message.IsHandled())
            return;
        if (Log)
            *Log << Name + QLatin1Char(':') + QString::number(message.Id);
        LastPosition = message.Position;
        LastCatchIndex = message.CatchIndex;
        if (HandlesAll || Handles.count(message.Id))
            message.MarkHandled(this);
    }
    void Paint(TzpAbstractCanvas &canvas, bool paintChildren) override
    {
        ++Paints;
        TzpWindow::Paint(canvas, paintChildren);
    }
    std::unique_ptr<TzpHintWindow> CreateHint(const TPoint &point, TzpHintTriggerArea *area,
                                              const QString &text) override
    {
        ++HintsMade;
        HintPoint = point;
        return std::make_unique<TzpHintWindow>(area);
    }

    QString Name;
    QStringList *Log;
    std::set<int> Handles;
    bool HandlesAll = false;
    int Paints = 0;
    int HintsMade = 0;
    TPoint HintPoint;
    TPoint LastPosition;
    int LastCatchIndex = -2;
};

// Adds a probe child with its bounds.
inline ProbeWindow *AddProbe(TzpWindow *parent, const QString &name, QStringList *log,
                             int left, int top, int width, int height, bool floating = false)
{
    auto window = std::make_unique<ProbeWindow>(parent, name, log);
    window->SetBounds(left, top, width, height);
    window->WindowFlags->SetFlag(zpWindowFloating, floating);
    return parent->Add(std::move(window));
}
