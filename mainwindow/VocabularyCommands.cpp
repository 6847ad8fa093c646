/*
 * Turns a selected word or an article's text into changes to the vocabulary base. One path wraps
 * the selection in a temporary concept and merges it with the figures its rating calls for. The
 * other analyses a text, matches its words against the base and later writes the trained weights
 * back.
 */
#include "mainwindow/VocabularyCommands.h"

#include "core/model/Words.h"
#include "feeds/VocaBase.h"
#include "feeds/qxTextAnalyser.h"

#include <QUrl>

namespace plat {

std::unique_ptr<TConcept> SelectedWordConcept(const QString &selectedText)
{
    auto item = std::make_unique<TConcept>();
    item->Frequency = 2;
    item->Concept = selectedText.trimmed();
    return item;
}

bool RateSelectedWord(TVocaBase &base, WordRating rating, const QString &selectedText)
{
    // The concept is freed when this function returns, so the base must not keep its address.
    const std::unique_ptr<TConcept> item = SelectedWordConcept(selectedText);
    if (item->Concept.isEmpty())
        return false;
    switch (rating) {
    case WordRating::Ignore:
        // The weight has to be set before the merge, because AddConcept gets the concept as it
        // stands.
        item->Weight = 0;
        base.AddConcept(*item, 0, 0);
        break;
    case WordRating::Important:
        base.AddConcept(*item, 150, 0);
        break;
    case WordRating::VeryImportant:
        base.AddConcept(*item, 300, 0);
        break;
    case WordRating::AlwaysImportant:
        item->wordType = 1;
        base.AddConcept(*item, 100, 1200);
        break;
    }
    return true;
}

QString DefaultDefineWordServer()
{
    return QStringLiteral("https://www.google.com/search");
}

QString DefineWordAddress(const QString &server, const QString &word)
{
    // The query is appended with its own "?", so the server address must not already contain one.
    const QString base = server.trimmed().isEmpty() ? DefaultDefineWordServer() : server.trimmed();
    // For example, "C# & C" becomes "C%23%20%26%20C".
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(word.trimmed()));
    return base + QStringLiteral("?num=100&hl=en&ie=UTF-8&oe=UTF-8&q=define%3A") + encoded +
           QStringLiteral("&btnG=Google+Search&meta=");
}

QString TrainingText(const QString &title, const QString &description)
{
    return title + QStringLiteral(". ") + description;
}

std::unique_ptr<TConceptList> TrainingConcepts(TqxTextAnalyser &analyser, TVocaBase &base, const QString &text)
{
    TWords words;
    analyser.AnalyseText(text, words, false, 3, QString(), true, nullptr);
    return base.MatchWords(words);
}

void ApplyTrainedWeights(TVocaBase &base, const TConceptList &trained)
{
    // All weights are set before the single reload after the loop.
    for (int i = 0; i < trained.Count(); ++i) {
        const TConcept *item = trained.Concept(i);
        if (item)
            base.SetWeight(trained.Strings(i), true, item->Weight);
    }
    base.LoadFromFile();
}

} // namespace plat
