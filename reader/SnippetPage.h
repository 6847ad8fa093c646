#pragma once
// The page the snippet information dialog shows on its "HTML" tab: the snippet inside a small
// HTML 4.01 document, one line per part (the head is left open, as the page always was).
#include <QString>

QString SnippetHtmlDocument(const QString &snippet);
