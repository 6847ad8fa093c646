#pragma once
// The document around the edited body: the html element, the head with its title, meta and link
// tags and style element. Held as document content that always has the skeleton html, head,
// body. Loading hands the parsed content in and takes the body's content out for layout; saving
// writes the head parts in and takes the HTML before and after the body.
#include "htmldoc/zpDataChunk.h"
#include "htmldoc/zpStyleSheets.h"

#include <memory>

class TzpDocument {
public:
    // Completes the skeleton of the content (a new one when none is given).
    TzpDocument(std::unique_ptr<TzpDataChunk> content, const TzpHtmlTagCallbacks &styleCallbacks,
                TzpStyleSheet *styleSheet);
    ~TzpDocument();
    TzpDocument(const TzpDocument &) = delete;
    TzpDocument &operator=(const TzpDocument &) = delete;

    void ClearStyles() { ContextTree->Clear(); }
    // The body's content, moved out of Content; none without content.
    std::unique_ptr<TzpDataChunk> ExtractBody();
    // The tags stand, in list order, at the start of the head; the old ones of that kind go.
    void SetMetaTags(const TzpMarkupTagList &tags);
    void SetLinkTags(const TzpMarkupTagList &tags);
    void SetTitle(const QString &text);
    // The style element's text; false (empty text) without one or when it holds more than text.
    bool GetStyleText(QString &text) const;
    void SetStyleText(const QString &text);
    // From the first element through the body's opening tag.
    void GetHeadHtml(const TzpStyleSheet *sheet, QString &text) const;
    // From the body's closing tag to the end.
    void GetTailHtml(const TzpStyleSheet *sheet, QString &text) const;

    std::unique_ptr<TzpDataChunk> Content;
    std::unique_ptr<TzpStyleContextTree> ContextTree;
    bool KeepEmptyTitle = false;
    TzpHtmlTagCallbacks StyleCallbacks;

private:
    void EnsureSkeleton();
    std::unique_ptr<TzpHtmlTag> makeTag(const QString &text) const;
    void replaceHeadTags(uint8_t tagId, const TzpMarkupTagList &tags);
    TzpChunkElement *openingBody() const;
    TzpChunkElement *closingBody() const;
};
