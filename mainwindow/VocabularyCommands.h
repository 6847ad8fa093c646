#pragma once
// What the main window's vocabulary commands decide: how a word selected in the browser is rated
// into the vocabulary base, the address of the "Define Word" search, the training text of an
// article and the weights the trainer hands back.
#include <QString>

#include <memory>

class TConcept;
class TConceptList;
class TVocaBase;
class TqxTextAnalyser;

namespace plat {

enum class WordRating { Ignore, Important, VeryImportant, AlwaysImportant };

// A new concept for the selected text: the text trimmed, frequency 2.
std::unique_ptr<TConcept> SelectedWordConcept(const QString &selectedText);

// Merges the selected word into the base as the command says:
//   Ignore           weight 0, merged with 0, 0
//   Important        merged with 150, 0
//   VeryImportant    merged with 300, 0
//   AlwaysImportant  kind 1, merged with 100, 1200
// An empty selection changes nothing. Answers whether a word was merged.
bool RateSelectedWord(TVocaBase &base, WordRating rating, const QString &selectedText);

// The search address that asks for a definition of the word. The word is percent-encoded (as UTF-8),
// so that blanks, "&", "#" and the like stay inside the query. An empty server gives the default.
QString DefineWordAddress(const QString &server, const QString &word);
QString DefaultDefineWordServer();

// The text the trainer weighs: the article's title, ". " and its description.
QString TrainingText(const QString &title, const QString &description);

// The concepts of the text's words, known ones from the base and new ones of weight 100.
std::unique_ptr<TConceptList> TrainingConcepts(TqxTextAnalyser &analyser, TVocaBase &base, const QString &text);

// Sets each returned word's weight to its slider value, then reads the base from its file again
// (saving the changes first).
void ApplyTrainedWeights(TVocaBase &base, const TConceptList &trained);

} // namespace plat
