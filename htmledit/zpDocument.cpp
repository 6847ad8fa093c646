/*
 * Keeps the html, head and body tags around the edited content and rewrites parts of the head in
 * place. The constructor completes the skeleton, so that later methods find the head and body tags
 * to work from. ExtractBody takes out what lies between the body tags while the tags themselves
 * stay in Content, where GetHeadHtml and GetTailHtml use them as the bounds of the HTML they
 * produce. The setters change Content directly, so their effect shows in HTML produced afterwards.
 */
#include "htmledit/zpDocument.h"

#include "htmldoc/zpLookupLists.h"

TzpDocument::TzpDocument(std::unique_ptr<TzpDataChunk> content,
                         const TzpHtmlTagCallbacks &styleCallbacks, TzpStyleSheet *styleSheet)
    : Content(std::move(content)), StyleCallbacks(styleCallbacks)
{
    // makeTag needs StyleCallbacks, which the initializer list has already set by now.
    EnsureSkeleton();
    ContextTree = std::make_unique<TzpStyleContextTree>(styleSheet);
}

TzpDocument::~TzpDocument() = default;

std::unique_ptr<TzpHtmlTag> TzpDocument::makeTag(const QString &text) const
{
    return TzpHtmlTag::CreateFromText(StyleCallbacks, text);
}

TzpChunkElement *TzpDocument::openingBody() const
{
    return Content->FindTag(zpTag::Body, zpTagOpening, nullptr, true);
}

TzpChunkElement *TzpDocument::closingBody() const
{
    TzpChunkElement *opening = openingBody();
    return Content->FindTag(zpTag::Body, zpTagClosing, opening, true);
}

void TzpDocument::EnsureSkeleton()
{
    if (!Content) {
        Content = std::make_unique<TzpDataChunk>();
        for (const char *text : {"<html>", "<head>", "</head>", "<body>", "</body>", "</html>"})
            Content->AppendTag(makeTag(QString::fromLatin1(text)));
        return;
    }
    // The body comes first, since the head is then placed in front of its opening tag. Only the
    // opening tag is tested: content with an opening body tag but no closing one gets none added,
    // so closingBody can still return null.
    if (!openingBody()) {
        Content->PrependTag(makeTag(QStringLiteral("<body>")));
        Content->AppendTag(makeTag(QStringLiteral("</body>")));
    }
    if (!Content->FindTagAnyKind(zpTag::Head, nullptr, true)) {
        TzpChunkElement *body = openingBody();
        // Both tags go directly before the body tag, so the second lands between the first and the
        // body: head, closing head, body.
        Content->InsertTag(makeTag(QStringLiteral("<head>")), body, false);
        Content->InsertTag(makeTag(QStringLiteral("</head>")), body, false);
    }
    // Done last, so that the new html pair encloses the head and body added above.
    if (!Content->FindTagAnyKind(zpTag::Html, nullptr, true)) {
        Content->PrependTag(makeTag(QStringLiteral("<html>")));
        Content->AppendTag(makeTag(QStringLiteral("</html>")));
    }
}

std::unique_ptr<TzpDataChunk> TzpDocument::ExtractBody()
{
    if (!Content)
        return nullptr;
    TzpChunkElement *opening = openingBody();
    // Without a body tag there is nothing to cut at, so the result is made from the whole content
    // and nothing is taken out of it.
    if (!opening)
        return TzpDataChunk::CreateFromChunk(*Content);
    TzpChunkElement *closing = closingBody();
    TzpChunkElement *first = opening->Next;
    // An empty body gives an empty chunk, not null; null is kept for a document without content.
    if (!first || first == closing)
        return std::make_unique<TzpDataChunk>();
    // Without a closing body tag the body runs to the last element of the content.
    TzpChunkElement *last = closing ? closing->Prev : Content->Last;
    return Content->ExtractRange(first, last);
}

void TzpDocument::replaceHeadTags(uint8_t tagId, const TzpMarkupTagList &tags)
{
    // The search covers the whole content, not just the head, so tags of this kind standing
    // elsewhere go too. Deleting hands back the next element, because the deleted one can no
    // longer be asked for it.
    for (TzpChunkElement *e = Content->First; e;) {
        if (TzpDataChunk::TagIdOf(e) == tagId &&
            (TzpDataChunk::TagKindOf(e) == zpTagEmpty || TzpDataChunk::TagKindOf(e) == zpTagOpening))
            e = Content->DeleteElementGetNext(e, true);
        else
            e = e->Next;
    }
    TzpChunkElement *head = Content->FindTag(zpTag::Head, zpTagOpening, nullptr, true);
    if (!head)
        return;
    // Each tag goes directly after the opening head tag and pushes the earlier ones back, so the
    // list is walked from its end. For tags A, B, C the head grows as C, then B C, then A B C.
    for (int i = tags.Count() - 1; i >= 0; --i)
        Content->InsertTag(makeTag(tags.GetTag(i)->GetTagText()), head, true);
}

void TzpDocument::SetMetaTags(const TzpMarkupTagList &tags) { replaceHeadTags(zpTag::Meta, tags); }

void TzpDocument::SetLinkTags(const TzpMarkupTagList &tags) { replaceHeadTags(zpTag::Link, tags); }

void TzpDocument::SetTitle(const QString &text)
{
    // With KeepEmptyTitle set, an empty text goes on below and leaves an empty title element
    // instead of none.
    if (text.isEmpty() && !KeepEmptyTitle) {
        Content->DeleteTagAndContent(zpTag::Title);
        return;
    }
    if (Content->HasTagPair(zpTag::Title)) {
        Content->SetTagText(zpTag::Title, text);
        return;
    }
    TzpChunkElement *head = Content->FindTag(zpTag::Head, zpTagOpening, nullptr, true);
    if (head)
        Content->InsertTagWithText(StyleCallbacks, zpTag::Title, text, head, true);
}

bool TzpDocument::GetStyleText(QString &text) const
{
    return Content->GetTagText(zpTag::Style, text);
}

void TzpDocument::SetStyleText(const QString &text)
{
    if (text.isEmpty()) {
        Content->DeleteTagAndContent(zpTag::Style);
        return;
    }
    if (Content->HasTagPair(zpTag::Style)) {
        Content->SetTagText(zpTag::Style, text);
        return;
    }
    // A new style element goes to the end of the head, before its closing tag, whereas title, meta
    // and link tags go in at the start. Without a closing head tag nothing is added.
    TzpChunkElement *headEnd = Content->FindTag(zpTag::Head, zpTagClosing, nullptr, true);
    if (!headEnd)
        return;
    Content->InsertTagPairWithText(makeTag(QStringLiteral("<style type=\"text/css\">")),
                                   makeTag(QStringLiteral("</style>")), text, headEnd, false);
}

void TzpDocument::GetHeadHtml(const TzpStyleSheet *sheet, QString &text) const
{
    TzpChunkElement *body = openingBody();
    text = Content->GetHtml(nullptr, body, sheet, QString(), false);
}

void TzpDocument::GetTailHtml(const TzpStyleSheet *sheet, QString &text) const
{
    TzpChunkElement *closing = closingBody();
    // Without a closing body tag the tail is empty; a null start is not passed on, as GetHeadHtml
    // uses null to mean the first element.
    text = closing ? Content->GetHtml(closing, nullptr, sheet, QString(), false) : QString();
}
