#pragma once
// An owner of a parser for tests: answers variables from a table, custom tags through a
// function, records what the handlers saw, and writes content back the way the editor saves a
// body (stretches between custom tags as HTML, each custom tag pair as its source).
#include "htmldoc/zpHtmlParser.h"
#include "htmldoc/zpLookupLists.h"
#include "tests/htmldoc/PrintQString.h"
#include "tests/htmldoc/support/ChunkText.h"

#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>

const QString kCaretComment = QStringLiteral("<!-- EDITING POSITION -->");

struct ParserOwner {
    QMap<QString, QString> values;           // variable answers; others answer empty
    std::function<void(TzpMarkupTag &, QString &)> customAnswer; // none: replacement untouched
    QStringList seen;                        // one line per handler call
    std::vector<std::unique_ptr<TzpMarkupTag>> metaTags, linkTags;
    int variableCalls = 0;
    int customCalls = 0;

    void Bind(TzpHtmlParser &parser)
    {
        parser.OnParseDocumentRuntimeVariable =
            TParseDocumentRuntimeVariableEvent::Of<&ParserOwner::variable>(this);
        parser.OnParseCustomTag = TParseCustomTagEvent::Of<&ParserOwner::custom>(this);
        parser.OnParseMetaTag = TzpParseHeadTagEvent::Of<&ParserOwner::meta>(this);
        parser.OnParseLinkTag = TzpParseHeadTagEvent::Of<&ParserOwner::link>(this);
    }

    void variable(void *, const QString &name, QString &replacement)
    {
        ++variableCalls;
        seen << QStringLiteral("var [%1]").arg(name);
        replacement = values.value(name);
    }
    void custom(void *, TzpMarkupTag &tag, QString &replacement)
    {
        ++customCalls;
        seen << QStringLiteral("custom %1 kind %2 inner [%3] replacement [%4]")
                    .arg(tag.GetTagText())
                    .arg(tag.GetTagKind())
                    .arg(tag.GetInnerText(), replacement);
        if (customAnswer)
            customAnswer(tag, replacement);
    }
    void meta(void *, std::unique_ptr<TzpMarkupTag> &tag) { metaTags.push_back(std::move(tag)); }
    void link(void *, std::unique_ptr<TzpMarkupTag> &tag) { linkTags.push_back(std::move(tag)); }
};

// One custom tag pair as the editor writes it: the source tag with its stored inner text, or the
// source tag alone when it had no closing tag.
inline QString WriteCustomPair(const TzpHtmlTag &opening)
{
    TzpMarkupTag tag(opening.CustomTagText);
    tag.SetInnerText(opening.CustomInnerText);
    const bool alone = tag.GetTagKind() == zpTagEmpty && opening.CustomHasEndTag == 0;
    if (alone)
        tag.SetTagKind(zpTagOpening);
    if (tag.GetTagKind() == zpTagEmpty || alone)
        return tag.GetTagText();
    TzpMarkupTag closing(tag);
    closing.ClearAttributes();
    closing.SetTagKind(zpTagClosing);
    return tag.GetTagText() + tag.GetInnerText() + closing.GetTagText();
}

// The content as HTML, custom tag pairs written as their source; the caret as the comment.
inline QString WriteBody(const TzpDataChunk &chunk)
{
    QString html;
    for (TzpChunkElement *e = chunk.First; e; e = e->Next) {
        if (e->Kind == zpElementTag && e->Tag->GetTagId() == zpTag::Cust &&
            e->Tag->GetTagKind() == zpTagOpening) {
            html += WriteCustomPair(*e->Tag);
            int depth = 1;
            while (e->Next && depth > 0) {
                e = e->Next;
                if (e->Kind == zpElementTag && e->Tag->GetTagId() == zpTag::Cust)
                    depth += e->Tag->GetTagKind() == zpTagOpening   ? 1
                             : e->Tag->GetTagKind() == zpTagClosing ? -1
                                                                    : 0;
            }
            continue;
        }
        html += TzpDataChunk::ElementToHtml(e, nullptr, kCaretComment, false);
    }
    return html;
}
