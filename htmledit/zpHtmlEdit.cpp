/*
 * Runs the editing control between its host widget and the layout tree: text is parsed into a
 * chunk of elements, laid out under RootWindow, and read back from there for saving, undo and
 * queries. An edit travels as a message: the layout gives up its content, the message changes it,
 * and the result is laid out again for the whole document, for the caret's top block, or for that
 * block and its neighbours. Changes set flags in PendingUpdates, which ProcessPendingUpdates turns
 * into scrolling, repainting and events. DocumentLock nests, so operations that hold it can call
 * one another. Loaded has to run before there is a caret.
 */
#include "htmledit/zpHtmlEdit.h"
#include "htmledit/zpEditorQueries.h"

#include "htmldoc/zpClipboard.h"
#include "htmldoc/zpStrings.h"
#include "htmldoc/zpHtmlBeautifier.h"
#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpListKeys.h"
#include "htmledit/zpNodes.h"
#include "htmledit/zpSmartTags.h"
#include "htmledit/zpSpans.h"
#include "htmledit/zpTableCommands.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cxxabi.h>
#include <tuple>
#include <typeinfo>

namespace {

// Because typeid is applied to a reference to a polymorphic type, it names the class actually
// thrown, not the one in the catch clause. The demangler allocates its result with malloc, hence
// free; when it fails, the mangled name is returned instead.
QString exceptionClassName(const std::exception &e)
{
    int status = 0;
    char *name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    QString result = QString::fromLatin1(status == 0 && name ? name : typeid(e).name());
    std::free(name);
    return result;
}

// Only spaces and tabs count, so " \t" is blank but a lone line break is not. Empty text is blank
// too, which makes loadFromText put an empty paragraph in its place.
bool onlyBlanks(const QString &text)
{
    for (QChar c : text)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

// Leading blanks of text written straight to the output are cut.
QString cutLeadingBlanks(const QString &text)
{
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
        ++i;
    return text.mid(i);
}

} // namespace

TzpHTMLEditBase::TzpHTMLEditBase(IzpHtmlEditHost *host, std::unique_ptr<TzpCanvas> canvas)
    : Host(host)
{
    ImageDownsizeOverlay = DefaultDownsizeOverlay();
    // The key table has to exist before LoadDefaultKeyTable fills it further down.
    KeyTable = std::make_unique<TzpKeyCmdTable>();
    UndoList = std::make_unique<TzpUndoList>(50);
    // The callbacks are bound to this object and handed to the parser, the document and each tag
    // made by CreateTag. Through them a tag turns CSS text and class names into style ids of the
    // current StyleSheet and back, so they are set before any tag is created.
    StyleCallbacks.ResolveInlineStyle =
        TzpResolveInlineStyleEvent::Of<&TzpHTMLEditBase::resolveInlineStyle>(this);
    StyleCallbacks.ResolveSelector = TzpResolveSelectorEvent::Of<&TzpHTMLEditBase::resolveSelector>(this);
    StyleCallbacks.GetInlineStyleText =
        TzpGetInlineStyleTextEvent::Of<&TzpHTMLEditBase::inlineStyleText>(this);
    StyleCallbacks.GetClassNameOfStyle =
        TzpGetClassNameOfStyleEvent::Of<&TzpHTMLEditBase::classNameOfStyle>(this);
    ResetStyleSheet();
    LoadDefaultKeyTable();
    // The window manager gets a plain pointer to this canvas, and the caret gets one later, so the
    // canvas is made before both and must outlive them.
    Canvas = std::make_unique<TzpScrollCanvas>(std::move(canvas));
    WindowManager = std::make_unique<TzpWindowManager>(Canvas.get());
    WindowManager->OnGetClientSize = TzpGetClientSizeEvent::Of<&TzpHTMLEditBase::getClientSize>(this);
    newImageCache();
    ColumnDrag = std::make_unique<TzpColumnDrag>();
    // A drag beyond the top or bottom edge scrolls every 50 ms.
    MouseScroller = std::make_unique<TzpMouseScrollManager>(host);
    MouseScroller->OnScroll = TzpMethod<TzpMouseScrollManager *, int32_t>::Of<&TzpHTMLEditBase::autoScroll>(this);
    Block = std::make_unique<TzpBlock>(this);
    Table = std::make_unique<TzpTable>(this);
    BlocksAroundCursor = std::make_unique<TzpBlocksAroundCursorList>(this);
    // Without a host the control still works, but with the client size its fields start with;
    // nothing that needs the widget (repaint, clipboard, menus) happens then.
    if (Host) {
        ClientWidth = Host->GetClientWidth();
        ClientHeight = Host->GetClientHeight();
    }
    Canvas->SetOrigin(0, 0);
    Canvas->SetSize(ClientWidth, ClientHeight);
    SmartTags = std::make_unique<TzpSmartTags>(this);
}

TzpHTMLEditBase::~TzpHTMLEditBase()
{
    SmartTags.reset(); // its threads read the document: they end first
    // The caret was given plain pointers to the canvas and the window manager, so it goes while
    // both still exist.
    Caret.reset();
    freeDocument();
}

void TzpHTMLEditBase::getClientSize(TzpWindowManager *, int32_t &width, int32_t &height)
{
    width = ClientWidth;
    height = ClientHeight;
}

void TzpHTMLEditBase::Loaded()
{
    // Further calls do nothing. The flag is set at the very end, so a call that ends in an
    // exception leaves the control not loaded and the next call goes through all the steps again.
    if (m_loaded)
        return;
    // The caret is made here and not in the constructor, which is why other methods test Caret
    // before using it. The default style sheet comes before the default document so that the
    // document's first layout uses it.
    Caret = std::make_unique<TzpCaret>(Host, Canvas.get(), WindowManager.get(), false);
    if (!DefaultStyleSheet.isEmpty())
        ApplyCssText(DefaultStyleSheet.join(QStringLiteral("\r\n")), false);
    Canvas->SetSize(ClientWidth, ClientHeight);
    LoadDefaultDocument();
    DoCreate();
    m_loaded = true;
    SmartTags->EditorLoaded();
}

// ---------------------------------------------------------------------------------------------
// Style sheet

void TzpHTMLEditBase::ResetStyleSheet()
{
    // The assignment destroys the old sheet, so style pointers taken from it are no longer valid.
    // The listed element names get an empty style each before the program's own CSS resource is
    // read on top.
    StyleSheet = std::make_unique<TzpStyleSheet>();
    for (const char *name : {"body", "i", "b", "u", "a", "span", "h1", "h2", "h3", "h4", "h5", "h6",
                             "p", "div", "ul", "ol", "li", "img"})
        StyleSheet->AddStyle(QString::fromLatin1(name), false, true, QString());
    // While StylesLoading is set, ApplyStyleChanges returns at once, so reading the resource
    // cannot start a layout with a half-filled sheet. The former value is put back, not false,
    // because ApplyCssText may already have raised the flag.
    const bool wasLoading = StylesLoading;
    StylesLoading = true;
    ApplyCssTextToEditor(QString::fromUtf8(LoadProgramResource(QStringLiteral("ZP_HTMLEDIT_DEFAULT_STYLES"))),
                         this, 2);
    StylesLoading = wasLoading;
    // The document's context tree was given the sheet that has just been destroyed and needs the
    // new one before anything asks it for a style.
    if (Document)
        Document->ContextTree->SetStyleSheet(StyleSheet.get());
}

void TzpHTMLEditBase::unknownAttribute(void *, const QString &style, const QString &attr, bool &del)
{
    DoUnknownStyleAttribute(style, attr, del);
}

void TzpHTMLEditBase::SetStyleAttribute(const QString &styleName, const QString &attributeName,
                                        const QString &value)
{
    TzpDocumentLockGuard lock(DocumentLock);
    QString name = styleName.trimmed();
    bool isClass = false;
    // A leading dot selects a class: " .note " is trimmed and becomes the class "note", while "p"
    // stays an element name. A name that is blank, or only a dot, ends up empty and raises the
    // exception below.
    if (name.startsWith(u'.')) {
        name = name.mid(1);
        isClass = true;
    }
    if (name.isEmpty())
        throw EzpHtmlEditException(QStringLiteral("TzpHTMLEditBase.SetStyleAttribute: empty style name!"));
    StyleSheet->SetStyleAttribute(name, attributeName, value, isClass,
                                  TUnknownStyleAttributeEvent::Of<&TzpHTMLEditBase::unknownAttribute>(this));
}

void TzpHTMLEditBase::ApplyCssText(const QString &text, bool reset)
{
    TzpDocumentLockGuard lock(DocumentLock);
    // However many rules the text holds, the layout is rebuilt once, by ApplyStyleChanges at the
    // end. When a caller has already raised StylesLoading, the restored value is still true and
    // that final call does nothing, which leaves the rebuild to the outermost caller. If reading
    // the CSS throws, the flag is restored and no rebuild takes place.
    const bool wasLoading = StylesLoading;
    StylesLoading = true;
    try {
        if (reset)
            ResetStyleSheet();
        ApplyCssTextToEditor(text, this, 2);
    } catch (...) {
        StylesLoading = wasLoading;
        throw;
    }
    StylesLoading = wasLoading;
    ApplyStyleChanges();
}

void TzpHTMLEditBase::ApplyStyleChanges()
{
    if (StylesLoading || !Document || !RootWindow)
        return;
    // Contexts worked out from the old styles, and the style caches in the tags, would survive a
    // plain layout, so both are cleared first. GetChunk(false) takes the content out of the layout
    // instead of copying it; it must therefore be handed to RebuildLayout, which would otherwise
    // find nothing to lay out.
    Document->ContextTree->Clear();
    auto content = RootWindow->GetChunk(false);
    content->ResetTagStyleCaches();
    RebuildLayout(true, false, std::move(content));
}

int32_t TzpHTMLEditBase::StyleIdForCss(const QString &declarations)
{
    // Blank declarations have no style, and -1 says so; inlineStyleText and classNameOfStyle turn
    // a negative id back into empty text.
    if (declarations.trimmed().isEmpty())
        return -1;
    // Equal declarations share one style, so a hundred tags with the same inline CSS add a single
    // entry to the sheet. Only styles whose Output is false are candidates, which keeps inline
    // declarations apart from the named styles. The loop does not stop at a hit, so the last match
    // is the one returned.
    auto style = std::make_unique<TzpStyle>(-1, declarations);
    int32_t match = -1;
    for (int i = 0; i < StyleSheet->GetCount(); ++i) {
        TzpStyle *candidate = StyleSheet->GetStyleAt(i);
        if (!candidate->Output && candidate->SameAttributes(*style))
            match = i;
    }
    if (match >= 0)
        return match;
    // The number is the count before the style is added: in a sheet of 20 styles the new one is
    // called "internal-20". Contexts computed without it are dropped afterwards.
    style->Name = QStringLiteral("internal-") + QString::number(StyleSheet->GetCount());
    style->Output = false;
    const int32_t id = StyleSheet->AddStyleObject(std::move(style));
    if (Document)
        Document->ContextTree->Clear();
    return id;
}

void TzpHTMLEditBase::resolveInlineStyle(TzpHtmlTag *, const QString &css, int32_t &id)
{
    id = StyleIdForCss(css);
}

void TzpHTMLEditBase::resolveSelector(TzpHtmlTag *, const QString &name, int32_t &id)
{
    id = StyleSheet->IndexOfStyle(name);
}

void TzpHTMLEditBase::inlineStyleText(TzpHtmlTag *, int32_t id, QString &text)
{
    TzpStyle *style = id >= 0 ? StyleSheet->GetStyle(id) : nullptr;
    text = style ? style->GetCssText() : QString();
}

void TzpHTMLEditBase::classNameOfStyle(TzpHtmlTag *, int32_t id, QString &text)
{
    TzpStyle *style = id >= 0 ? StyleSheet->GetStyle(id) : nullptr;
    text = style ? style->Name : QString();
}

std::unique_ptr<TzpHtmlTag> TzpHTMLEditBase::CreateTag(uint8_t tagId, uint8_t tagKind,
                                                       const QString &declarations,
                                                       const QString &className)
{
    auto tag = TzpHtmlTag::CreateFromTagId(StyleCallbacks, tagKind, tagId);
    if (!className.isEmpty())
        tag->SetAttribute(QStringLiteral("class"), className);
    if (!declarations.isEmpty())
        tag->SetInlineStyleId(StyleIdForCss(declarations));
    return tag;
}

// ---------------------------------------------------------------------------------------------
// Documents and layout

void TzpHTMLEditBase::freeDocument()
{
    // RootWindow only points at a window the manager owns, and SetRoot(nullptr) ends that window,
    // so the pointer is cleared right after. The selection goes before the windows, and the
    // document after them.
    Selection.reset();
    if (Document || RootWindow) {
        WindowManager->SetRoot(nullptr);
        RootWindow = nullptr;
        Document.reset();
    }
}

void TzpHTMLEditBase::resetRootWindow()
{
    // Whatever content the old root still holds is lost here. A caller that wants to keep it has
    // to take it out first, as RebuildLayout does with GetChunk. The selection mode is ended while
    // the old windows still exist.
    SetSelectionMode(0);
    WindowManager->SetRoot(nullptr);
    RootWindow = nullptr;
    if (Document)
        Document->ContextTree->Clear();
    SelectionMode = 0;
    auto root = std::make_unique<TzpBodyNode>(this, DocumentWidth, ClientWidth, ClientHeight);
    RootWindow = root.get();
    WindowManager->SetRoot(std::move(root));
}

std::unique_ptr<TzpDataChunk> TzpHTMLEditBase::newDocument(std::unique_ptr<TzpDataChunk> chunk)
{
    // The document keeps what surrounds the body, which WriteHtml later writes as head and tail;
    // the body itself is handed to the caller, who has to lay it out. The result is never null: a
    // document without a body, or a null chunk, gives an empty chunk.
    freeDocument();
    SelectionMode = 0;
    Document = std::make_unique<TzpDocument>(std::move(chunk), StyleCallbacks, StyleSheet.get());
    resetRootWindow();
    auto body = Document->ExtractBody();
    return body ? std::move(body) : std::make_unique<TzpDataChunk>();
}

bool TzpHTMLEditBase::CreateChildNodes(TzpDataChunk &chunk, TzpDocumentNode &parent)
{
    // Each round makes the node that fits the front of the chunk, adds it to its parent and lets
    // it take its share of the content. The node is attached before its layout so that it already
    // has a place in the tree. False means no node could be made, and the remaining content is
    // still in the chunk; after an exception the chunk likewise holds whatever was not yet taken.
    while (!chunk.IsEmpty()) {
        std::unique_ptr<TzpDocumentNode> node = CreateNodeFromContent(chunk, &parent);
        if (!node)
            return false;
        TzpDocumentNode *raw = parent.Add(std::move(node));
        raw->LayoutChunk(chunk);
    }
    return true;
}

int32_t TzpHTMLEditBase::MinimumDocumentHeight() const
{
    // In memo style the page fills the window; otherwise a short document is a page of nine tenths
    // of it. A client height of 600 gives 600 and 540.
    return MemoStyle ? ClientHeight : int32_t(std::nearbyint(ClientHeight * 0.9));
}

int32_t TzpHTMLEditBase::GetDocumentHeight() const
{
    if (!RootWindow)
        return 0;
    return RootWindow->Top + RootWindow->Height;
}

void TzpHTMLEditBase::layOutInto(TzpDataChunk &content)
{
    RootWindow->LayoutChunk(content);
}

std::vector<TzpTextNode *> TzpHTMLEditBase::TextNodes() const
{
    std::vector<TzpTextNode *> nodes;
    if (RootWindow)
        RootWindow->CollectTextNodes(nodes);
    return nodes;
}

TzpTextNode *TzpHTMLEditBase::CaretTextNode() const
{
    // Searches the lines from the start of the document, so the cost grows with its length. The
    // result is null while no line holds the caret element, and callers have to allow for that.
    for (TzpTextNode *node : TextNodes())
        if (node->HasCaret())
            return node;
    return nullptr;
}

TzpWindow *TzpHTMLEditBase::CaretTopWindow() const
{
    // Climbs from the caret's line to the window directly below the root: for a caret in a table
    // cell that is the outermost block around the table, not the cell. Null is returned when there
    // is no caret line or when the climb ends somewhere other than the root.
    TzpWindow *top = RootWindow ? CaretTextNode() : nullptr;
    while (top && top->Parent && top->Parent != RootWindow)
        top = top->Parent;
    return top && top->Parent == RootWindow ? top : nullptr;
}

void TzpHTMLEditBase::RebuildLayout(bool rebuild, bool notifyChange,
                                    std::unique_ptr<TzpDataChunk> content)
{
    if (!Document || !RootWindow)
        return;
    TzpDocumentLockGuard lock(DocumentLock);
    SetSelectionMode(0);
    // A rebuild throws the windows away and makes new ones from the given content, or from the
    // content just taken out of the old layout. Without a rebuild, the present windows go through
    // the same series of messages that EditDocument sends, only with no edit in the middle.
    if (rebuild) {
        std::unique_ptr<TzpDataChunk> chunk = content ? std::move(content) : RootWindow->GetChunk(false);
        resetRootWindow();
        layOutInto(*chunk);
        if (notifyChange)
            RequestDocumentChanged();
    } else {
        for (int32_t id : {530, 550, 560})
            WindowManager->Post(TzpMessage::CreateForRoot(zpRouteDirect, id, true));
        if (notifyChange)
            WindowManager->Post(std::make_unique<TzpNotifyDocumentChangeMsg>(dcUnknown, nullptr));
        WindowManager->Post(TzpMessage::CreateForRoot(zpRouteDirect, 540, true));
        WindowManager->ProcessQueue();
    }
    // These calls only raise flags; ProcessPendingUpdates then scrolls to the caret and repaints,
    // after the new layout is in place.
    RequestCursorMoved();
    RequestRepaint();
    ProcessPendingUpdates();
}

// ---------------------------------------------------------------------------------------------
// Loading

std::unique_ptr<TzpDataChunk> TzpHTMLEditBase::parseDocument(const QString &text)
{
    // The head handlers move meta and link tags into this object's lists while the text is parsed.
    // The general tag hook is connected only when the host has a handler for it, and a tab stop
    // setting of 0 counts as 1.
    TzpHtmlParser parser(CodeGenerator.EditingPositionComment);
    parser.TagCallbacks = StyleCallbacks;
    parser.TabStops = std::max(EditingOptions.TabStops, 1);
    parser.OnParseCustomTag = TParseCustomTagEvent::Of<&TzpHTMLEditBase::parseCustomTag>(this);
    if (OnParseTag)
        parser.OnParseTag = TzpParseTagEvent::Of<&TzpHTMLEditBase::parseTag>(this);
    parser.OnParseMetaTag = TzpParseHeadTagEvent::Of<&TzpHTMLEditBase::parseMetaTag>(this);
    parser.OnParseLinkTag = TzpParseHeadTagEvent::Of<&TzpHTMLEditBase::parseLinkTag>(this);
    parser.OnParseDocumentRuntimeVariable =
        TParseDocumentRuntimeVariableEvent::Of<&TzpHTMLEditBase::parseVariable>(this);
    return parser.Parse(text, true);
}

std::unique_ptr<TzpDataChunk> TzpHTMLEditBase::ParseFragment(const QString &text)
{
    // Unlike parseDocument, this connects no handlers for meta and link tags, so pasting or
    // inserting a fragment leaves the document's own MetaTags and LinkTags as they are.
    TzpHtmlParser parser(CodeGenerator.EditingPositionComment);
    parser.TagCallbacks = StyleCallbacks;
    parser.TabStops = std::max(EditingOptions.TabStops, 1);
    parser.OnParseCustomTag = TParseCustomTagEvent::Of<&TzpHTMLEditBase::parseCustomTag>(this);
    parser.OnParseDocumentRuntimeVariable =
        TParseDocumentRuntimeVariableEvent::Of<&TzpHTMLEditBase::parseVariable>(this);
    return parser.Parse(text, false);
}

void TzpHTMLEditBase::parseCustomTag(void *, TzpMarkupTag &tag, QString &replacement)
{
    DoParseCustomTag(tag, replacement);
}

void TzpHTMLEditBase::parseTag(void *, TzpMarkupTag &tag) { DoParseTag(tag); }

void TzpHTMLEditBase::parseMetaTag(void *, std::unique_ptr<TzpMarkupTag> &tag)
{
    // The list takes the tag over from the parser. WriteHtml gives the whole list back to the
    // document with SetMetaTags when it saves, and link tags take the same route through LinkTags.
    tag->SetTagKind(zpTagEmpty);
    MetaTags.Add(std::move(tag));
}

void TzpHTMLEditBase::parseLinkTag(void *, std::unique_ptr<TzpMarkupTag> &tag)
{
    tag->SetTagKind(zpTagEmpty);
    LinkTags.Add(std::move(tag));
}

void TzpHTMLEditBase::parseVariable(void *, const QString &name, QString &replacement)
{
    DoParseDocumentRuntimeVariable(name, replacement);
}

void TzpHTMLEditBase::importerCustomTag(void *, const TzpMarkupTag &tag, bool &supported)
{
    DoSupportedCustomTag(tag, supported);
}

namespace {

// Of a blank, a break (or a picture, or a table) and a blank, the page shows one blank: the one
// before goes, so that the line does not end with a blank of its own.
void trimBlanksBeforeBreaks(TzpDataChunk &chunk)
{
    // For "a <br> b" the result is "a<br> b". For a table, the blank that counts is the one after
    // its closing tag, and without a closing tag nothing is removed. Just one blank goes for each
    // break, and the walk has already passed the element it deletes, so deleting it does not
    // disturb the loop.
    for (TzpChunkElement *e = chunk.First; e; e = e->Next) {
        TzpChunkElement *before = e->Prev;
        if (!TzpDataChunk::IsSpaceOrTab(before))
            continue;
        TzpChunkElement *after = nullptr;
        if (TzpDataChunk::IsTag(e) && TzpDataChunk::TagKindOf(e) == zpTagEmpty)
            after = e->Next;
        else if (TzpDataChunk::IsTagOfIdAndKind(e, zpTag::Table, zpTagOpening))
            if (TzpChunkElement *close = chunk.FindMatchingTag(e, nullptr))
                after = close->Next;
        if (TzpDataChunk::IsSpaceOrTab(after))
            chunk.DeleteElement(before, true);
    }
}

} // namespace

void TzpHTMLEditBase::runLoader(const QString &text, bool ignoreDocumentStyles)
{
    struct LoadingGuard {
        bool &flag;
        ~LoadingGuard() { flag = false; }
    } guard{LoadingFlag};
    // While the flag is up, SetClientSize and SetDocumentWidth store their values but do not
    // rebuild a layout that is just being made. The guard lowers it on every way out, exceptions
    // included.
    LoadingFlag = true;
    // Relative sources name other files in another document folder.
    if (ImageFolder != m_imageCacheFolder)
        newImageCache();
    // Parsing adds to MetaTags and LinkTags through the handlers, so what the previous document
    // left there has to go first.
    Title.clear();
    MetaTags.Clear();
    LinkTags.Clear();
    std::unique_ptr<TzpDataChunk> parsed = parseDocument(text);
    // A document type declaration of the source is not kept: the code generator writes its own,
    // and a kept one would stand twice in every document saved after it was loaded.
    for (TzpChunkElement *e = parsed ? parsed->First : nullptr; e;) {
        // The successor is read before the element may be deleted; afterwards the element can no
        // longer be asked for it.
        TzpChunkElement *next = e->Next;
        if (TzpDataChunk::IsTag(e) &&
            (e->Tag->GetTagName().startsWith(QLatin1String("!doctype"), Qt::CaseInsensitive) ||
             (TzpDataChunk::IsCustomTag(e) &&
              e->Tag->CustomTagText.startsWith(QLatin1String("<!doctype"), Qt::CaseInsensitive))))
            parsed->DeleteElement(e, true);
        e = next;
    }
    // Only the first link whose rel is "stylesheet", in whatever case, is passed on; the break
    // ends the search. This happens before newDocument, so the former document is still in place
    // during the call.
    for (int i = 0; i < LinkTags.Count(); ++i)
        if (LinkTags.GetTag(i)->GetAttribute(QStringLiteral("rel")).toLower() == QLatin1String("stylesheet")) {
            DoLoadExternalStylesheet(*LinkTags.GetTag(i));
            break;
        }
    std::unique_ptr<TzpDataChunk> body = newDocument(std::move(parsed));
    if (!ignoreDocumentStyles) {
        // A document with style text of its own starts again from the built-in styles, because the
        // call resets the sheet; one without keeps the sheet as it is. The body has not been laid
        // out yet, so the rebuild at the end of ApplyCssText meets only an empty root.
        QString css;
        if (Document->GetStyleText(css) && !css.trimmed().isEmpty())
            ApplyCssText(css, true);
    }
    // Pictures are registered and requested before the layout because ImageBoxSize takes the size
    // of a picture without size attributes from the picture itself; asked too late, it would be
    // laid out with the 20 by 20 fallback.
    AddImageSources(*body);
    RequestAllImages();
    trimBlanksBeforeBreaks(*body);
    body->RemoveNbspFromEmptyBlocks();
    // The caret is an element of the content, and editing finds its place by looking for it. Saved
    // text may carry none, so one is put at the start.
    if (!body->HasCaret())
        body->PlaceCaretAtStart();
    m_scrollY = 0;
    layOutInto(*body);
    m_desiredCaretX = -1;
}

void TzpHTMLEditBase::loadFromText(const QString &source, bool ignoreDocumentStyles, bool import)
{
    QString text = source;
    if (import) {
        TzpHtmlImporter importer;
        importer.OnSupportedCustomTag = TSupportedCustomTagEvent::Of<&TzpHTMLEditBase::importerCustomTag>(this);
        text = importer.Import(text, true);
    }
    // Tested after the import, since the importer may leave nothing of a text that was not blank.
    // The paragraph gives the caret a line to stand in.
    if (onlyBlanks(text))
        text = QStringLiteral("<p></p>");
    try {
        runLoader(text, ignoreDocumentStyles);
    } catch (const Exception &e) {
        // The document becomes one empty paragraph; the failure is reported, never retried.
        const QString className = exceptionClassName(e);
        const QString message = e.Message;
        try {
            runLoader(QStringLiteral("<p></p>"), true);
        } catch (const Exception &) {
            // Even the single paragraph could not be loaded, so the control is left with an empty
            // document and an empty root instead of the remains of the failed one.
            newDocument(nullptr);
        }
        // Reported last, so that a handler finds the replacement document already in place and may
        // load another one itself.
        DoDocumentLoadingError(className, message);
    }
}

void TzpHTMLEditBase::LoadHtml(const QString &text, bool ignoreDocumentStyles, bool import)
{
    TzpDocumentLockGuard lock(DocumentLock);
    loadFromText(text, ignoreDocumentStyles, import);
    if (SmartTags)
        SmartTags->DocumentLoaded();
    // Snapshots belong to the document they were taken from, and an undo after loading must not
    // bring the previous document back.
    UndoList->Clear();
    SnapshotCurrent = false;
    UpdateScrollRanges();
    RequestCursorMoved();
    RequestRepaint();
    ProcessPendingUpdates();
}

void TzpHTMLEditBase::LoadDefaultDocument()
{
    // The plain paragraph is loaded with document styles ignored, which leaves the style sheet set
    // up in Loaded alone. A default document given by the host may bring its own styles, and these
    // then replace the sheet.
    if (DefaultDocument.isEmpty())
        LoadHtml(QStringLiteral("<p></p>"), true, true);
    else
        LoadHtml(DefaultDocument.join(QStringLiteral("\r\n")), false, true);
}

void TzpHTMLEditBase::SetDefaultStyleSheet(const QStringList &lines)
{
    // The lines are applied on top of the current sheet without a reset, so styles they do not
    // mention keep their values. Loaded applies the stored copy again.
    DefaultStyleSheet = lines;
    ApplyCssText(lines.join(QStringLiteral("\r\n")), false);
}

void TzpHTMLEditBase::SetDefaultDocument(const QStringList &lines)
{
    // Setting the default also loads it at once: the present document and its undo entries are
    // gone afterwards.
    DefaultDocument = lines;
    LoadDefaultDocument();
}

// ---------------------------------------------------------------------------------------------
// Saving

QString TzpHTMLEditBase::writeCustomTag(TzpDataChunk &chunk, TzpChunkElement *opening,
                                        TzpChunkElement *closing, const QString &caretText)
{
    QString inner;
    if (opening->Next != closing && closing) {
        TzpChunkElement *nested = nullptr;
        for (TzpChunkElement *e = opening->Next; e && e != closing; e = e->Next)
            if (TzpDataChunk::IsCustomOpenTag(e)) {
                nested = e;
                break;
            }
        if (nested) {
            TzpChunkElement *nestedEnd = chunk.FindMatchingTag(nested, nullptr);
            inner = writeCustomTag(chunk, nested, nestedEnd ? nestedEnd : nested, caretText);
        } else {
            inner = chunk.GetHtml(opening->Next, closing->Prev, StyleSheet.get(), caretText, false);
        }
    }
    TzpHtmlTag *source = opening->Tag.get();
    TzpMarkupTag tag(source->CustomTagText);
    tag.SetInnerText(source->CustomInnerText);
    // A tag that had no end tag in the source is shown to the handler as an opening tag, but this
    // flag makes sure that it is still written by itself, without inner text and without an end
    // tag.
    bool alone = false;
    if (tag.GetTagKind() == zpTagEmpty && !source->CustomHasEndTag) {
        tag.SetTagKind(zpTagOpening);
        alone = true;
    }
    DoRecreateCustomTag(tag, inner);
    if (tag.GetTagKind() == zpTagEmpty || alone)
        return tag.GetTagText();
    // The end tag takes its name from the tag as the handler left it, so a renamed tag still gets
    // a matching end.
    TzpMarkupTag closingTag;
    closingTag.SetTagName(tag.GetTagName());
    closingTag.SetTagKind(zpTagClosing);
    return tag.GetTagText() + tag.GetInnerText() + closingTag.GetTagText();
}

QString TzpHTMLEditBase::writeBody(TzpDataChunk &chunk, const QString &caretText)
{
    QString out;
    // The content is cut at its custom tags. Each run between them is written by GetHtml, each
    // custom element by writeCustomTag, and the walk goes on behind the matching closing tag. An
    // opening tag without a match stands for itself only, and a custom tag that is not an opening
    // one writes nothing.
    TzpChunkElement *current = chunk.First;
    while (current) {
        TzpChunkElement *custom = nullptr;
        for (TzpChunkElement *e = current; e; e = e->Next)
            if (TzpDataChunk::IsCustomTag(e)) {
                custom = e;
                break;
            }
        if (!custom) {
            out += chunk.GetHtml(current, chunk.Last, StyleSheet.get(), caretText,
                                 CodeGenerator.NumericCharRefs);
            break;
        }
        if (custom != current)
            out += chunk.GetHtml(current, custom->Prev, StyleSheet.get(), caretText, false);
        TzpChunkElement *end = TzpDataChunk::IsCustomOpenTag(custom) ? chunk.FindMatchingTag(custom, nullptr) : nullptr;
        if (TzpDataChunk::IsCustomOpenTag(custom))
            out += writeCustomTag(chunk, custom, end, caretText);
        current = end ? end->Next : custom->Next;
    }
    return out;
}

// The content is changed while it is written: save handlers replace tags, empty blocks may get
// no-break spaces and custom tags may be taken out. Callers therefore pass a copy (GetChunk(true)
// or selectedContent), never the content of the layout. With wholeDocument set, the stored
// document's title, styles, meta and link tags are brought up to date as well.
QString TzpHTMLEditBase::WriteHtml(TzpDataChunk &content, int &fragmentStart, int &fragmentEnd,
                                   bool wholeDocument, bool keepCustomTags)
{
    const QString caretText =
        CodeGenerator.SaveLastEditingPosition ? CodeGenerator.EditingPositionComment : QString();
    if (OnSaveTag) {
        for (TzpChunkElement *e = content.First; e;) {
            TzpChunkElement *next = e->Next;
            if (TzpDataChunk::IsTag(e) && !TzpDataChunk::IsCustomTag(e)) {
                // The handler works on a copy, which then takes the place of the original element;
                // when it asks for deletion, only the original goes. The successor was read first,
                // so a tag just inserted is not offered to the handler again.
                auto copy = TzpDataChunk::CopyElementTag(e);
                bool deleteTag = false;
                DoSaveTag(*copy, deleteTag);
                if (!deleteTag)
                    content.InsertElementBefore(NewTagElement(std::move(copy)), e);
                content.DeleteElement(e, true);
            }
            e = next;
        }
    }
    fragmentStart = fragmentEnd = -1;
    QString output;
    if (wholeDocument && Document) {
        if (Title.isEmpty() && !CodeGenerator.EmptyTitles) {
            // Only the head's title: a document may hold more after its body.
            TzpDataChunk &doc = *Document->Content;
            TzpChunkElement *title = doc.FindTag(zpTag::Title, zpTagOpening, nullptr, true);
            TzpChunkElement *headEnd = doc.FindTag(zpTag::Head, zpTagClosing, nullptr, true);
            if (title && (!headEnd || doc.WhichIdComesFirst(title->Id, headEnd->Id) == title->Id))
                doc.DeleteTagAndContent(zpTag::Title);
        }
        else
            Document->SetTitle(Title);
        // The style element is written anew from the current sheet, so style changes made in the
        // editor reach the saved text; with the option off, the element is removed from the
        // document.
        if (CodeGenerator.GenerateStylesheet) {
            StyleSheet->Beautify = CodeGenerator.BeautifyCode;
            Document->SetStyleText(StyleSheet->GetCssText());
        } else {
            Document->Content->DeleteTagAndContent(zpTag::Style);
        }
        Document->SetMetaTags(MetaTags);
        Document->SetLinkTags(LinkTags);
        if (!CodeGenerator.DocType.isEmpty())
            output += QStringLiteral("<!DOCTYPE ") + CodeGenerator.DocType + QStringLiteral(">\r\n");
        QString head;
        Document->GetHeadHtml(StyleSheet.get(), head);
        output += cutLeadingBlanks(head);
    }
    if (CodeGenerator.PutNBSPIntoEmptyBlocks)
        content.PutNbspIntoEmptyBlocks();
    if (!keepCustomTags) {
        // Custom tags go with what the editor shows in their place.
        for (TzpChunkElement *e = content.First; e;) {
            if (TzpDataChunk::IsCustomOpenTag(e)) {
                // An opening custom tag goes together with everything up to its closing tag.
                // Without a closing tag only the tag itself is removed and the text after it
                // stays.
                TzpChunkElement *end = content.FindMatchingTag(e, nullptr);
                TzpChunkElement *after = end ? end->Next : e->Next;
                content.DeleteRange(e, end ? end : e);
                e = after;
            } else if (TzpDataChunk::IsCustomTag(e)) {
                TzpChunkElement *after = e->Next;
                content.DeleteElement(e, true);
                e = after;
            } else {
                e = e->Next;
            }
        }
    }
    QString body = writeBody(content, caretText);
    // The two positions count characters from 1 and include both ends. With 100 characters of head
    // and a body of 20 they are 101 and 120; a fragment without a head starts at 1.
    fragmentStart = int(output.size()) + 1;
    body = cutLeadingBlanks(body);
    if (CodeGenerator.BeautifyCode)
        body = BeautifyHtml(body, CodeGenerator.IndentationSize, CodeGenerator.LineLength);
    output += body;
    fragmentEnd = int(output.size());
    if (wholeDocument && Document) {
        QString tail;
        Document->GetTailHtml(StyleSheet.get(), tail);
        output += tail;
    }
    return output;
}

QString TzpHTMLEditBase::SaveHtml(bool wholeDocument, bool keepCustomTags)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (!RootWindow)
        return QString();
    auto content = RootWindow->GetChunk(true);
    // A format waiting at the caret is not part of the document yet.
    DropPendingFormats(*content, 0);
    int start = 0, end = 0;
    return WriteHtml(*content, start, end, wholeDocument, keepCustomTags);
}

QString TzpHTMLEditBase::GetPlainText()
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (!RootWindow)
        return QString();
    return RootWindow->GetChunk(true)->GetFormattedText();
}

QString TzpHTMLEditBase::GetSelectedText()
{
    TzpDocumentLockGuard lock(DocumentLock);
    QString text;
    for (TzpTextNode *node : TextNodes())
        if (node->LineChunk)
            text += node->LineChunk->GetSelectedText();
    return text;
}

// ---------------------------------------------------------------------------------------------
// Undo, redo, pending updates

void TzpHTMLEditBase::TakeSnapshot()
{
    if (!RootWindow)
        return;
    // The copy includes the caret element, so an undo brings the caret's place back too.
    // SnapshotCurrent records that the newest entry equals the document; the next change notice
    // clears it.
    UndoList->Push(RootWindow->GetChunk(true));
    SnapshotCurrent = true;
}

bool TzpHTMLEditBase::CanUndo()
{
    TzpDocumentLockGuard lock(DocumentLock);
    return UndoList->CanUndo();
}

bool TzpHTMLEditBase::CanRedo()
{
    TzpDocumentLockGuard lock(DocumentLock);
    return UndoList->CanRedo();
}

void TzpHTMLEditBase::Undo()
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !UndoList->CanUndo())
        return;
    // With nothing to redo and changes since the last snapshot, the present state is not in the
    // list yet, and Redo could not return to it. It is pushed first, and the extra Undo call steps
    // over that new entry. Example: A was saved and typing made it B; B is pushed and skipped, and
    // the call below restores A.
    if (!UndoList->CanRedo() && !SnapshotCurrent) {
        TakeSnapshot();
        UndoList->Undo();
    }
    RebuildLayout(true, false, UndoList->Undo());
    RequestDocumentChanged();
    RequestCursorMoved();
    RequestRepaint();
    ProcessPendingUpdates();
    // Set after ProcessPendingUpdates because the change notice sent from there clears the flag.
    // Set earlier, the next Undo would take the restored state for an unsaved change.
    SnapshotCurrent = true;
}

void TzpHTMLEditBase::Redo()
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !UndoList->CanRedo())
        return;
    RebuildLayout(true, false, UndoList->Redo());
    RequestDocumentChanged();
    RequestCursorMoved();
    RequestRepaint();
    ProcessPendingUpdates();
    SnapshotCurrent = true;
}

void TzpHTMLEditBase::RequestDocumentChangedKind(uint8_t kind)
{
    ChangeKind = kind;
    PendingUpdates.SetFlag(0, true);
}

void TzpHTMLEditBase::changeNotification()
{
    // A handler may change the document and so come back here. Each event is left out while its
    // own handler is still running, which ends the recursion, although the other event may still
    // be raised. The flags are also lowered when a handler throws; otherwise that event would stay
    // silent from then on.
    SnapshotCurrent = false;
    if (SmartTags)
        SmartTags->TextChanged();
    if (!m_inDocumentChanged) {
        m_inDocumentChanged = true;
        try {
            DoDocumentChanged();
        } catch (...) {
            m_inDocumentChanged = false;
            throw;
        }
        m_inDocumentChanged = false;
    }
    if (!m_inDocumentChange) {
        m_inDocumentChange = true;
        try {
            DoDocumentChange(ChangeKind);
        } catch (...) {
            m_inDocumentChange = false;
            throw;
        }
        m_inDocumentChange = false;
    }
}

void TzpHTMLEditBase::ProcessPendingUpdates()
{
    // Each flag is lowered before its work starts, so a request made during the work is kept for
    // the next pass and not wiped out. The caret is brought into view before the handler for
    // cursor moves runs.
    if (PendingUpdates.GetFlag(1)) {
        PendingUpdates.SetFlag(1, false);
        ScrollCaretIntoView();
        DoCursorMoved();
    }
    // RebuildLayout calls this method again at its end; with the flag still up, the two would call
    // each other without end.
    if (PendingUpdates.GetFlag(4)) {
        PendingUpdates.SetFlag(4, false);
        RebuildLayout(true, false, nullptr);
    }
    if (PendingUpdates.GetFlag(5)) {
        PendingUpdates.SetFlag(5, false);
        UpdateScrollRanges();
        if (Host)
            Host->RequestRepaint();
    }
    // The change notice comes last, when layout and scroll range are settled. While it is
    // suppressed the flag stays up, so the notice is only delayed: the first call after the
    // suppression ends sends it.
    if (PendingUpdates.GetFlag(0) && !SuppressedUpdates.GetFlag(1)) {
        PendingUpdates.SetFlag(0, false);
        changeNotification();
    }
}

void TzpHTMLEditBase::ProcessPendingUpdatesLater()
{
    if (m_updatesQueued)
        return;
    // However many requests arrive before the event loop runs, one call is queued. The flag is
    // lowered first inside that call, so updates requested while it runs can queue another. Since
    // this object is the context of the call, Qt drops it when the editor is destroyed before
    // then.
    m_updatesQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_updatesQueued = false;
            TzpDocumentLockGuard lock(DocumentLock);
            ProcessPendingUpdates();
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Editing

void TzpHTMLEditBase::EditDocument(TzpMessage &edit, bool snapshot, bool notifyChange)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (!RootWindow)
        return;
    // The snapshot has to be taken while the content is still in the layout, before the messages
    // below take it out.
    if (snapshot)
        TakeSnapshot();
    WindowManager->Post(TzpMessage::CreateForRoot(zpRouteDirect, 530, true));
    WindowManager->Post(TzpMessage::CreateForRoot(zpRouteDirect, 550, true));
    WindowManager->ProcessQueue();
    // The routing set by the caller is overwritten: the edit goes to the root, which holds the
    // whole content at this point. The message is sent by reference and not queued, so the caller
    // can read results from it afterwards, as GoToAnchor does with Bool3.
    edit.Routing = zpRouteDirect;
    edit.Target = nullptr;
    edit.ToRoot = true;
    try {
        WindowManager->Send(edit);
    } catch (...) {
        // The content goes back into the layout whatever the edit did.
        WindowManager->Send(TzpMessage::CreateForRoot(zpRouteDirect, 560, true));
        throw;
    }
    WindowManager->Post(TzpMessage::CreateForRoot(zpRouteDirect, 560, true));
    if (notifyChange)
        WindowManager->Post(std::make_unique<TzpNotifyDocumentChangeMsg>(ChangeKind, nullptr));
    WindowManager->Post(TzpMessage::CreateForRoot(zpRouteDirect, 540, true));
    WindowManager->ProcessQueue();
    RequestCursorMoved();
    RequestRepaint();
    ProcessPendingUpdates();
}

void TzpHTMLEditBase::InsertTextAtCaret(const QString &text)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || PaintError || text.isEmpty() || !RootWindow || SelectionMode == 1)
        return;
    // A run of typing joins the snapshot before it; after an undo it starts a new one, so that
    // the redo entries go and the typed text can itself be undone.
    const bool snapshot = !UndoList->CanUndo() || UndoList->CanRedo() || HasSelection();
    // Typing "abc" into a document with no undo entries makes one snapshot, before the "a". The
    // "b" and the "c" find it there, so a single undo takes all three away.
    TzpMessage edit(zpRouteDirect, zpEdit::InsertText, nullptr);
    edit.Text1 = text;
    ChangeKind = dcUnknownChange;
    // Typed text stays in the caret's block: only that block is laid out again.
    if (text.contains(u'\r') || HasSelection() || !editCaretBlock(edit, snapshot))
        EditDocument(edit, snapshot);
    m_desiredCaretX = -1;
}

namespace {

// The places of the floated pictures anchored inside the block, in the root's coordinates.
std::vector<TRect> floatsInside(TzpWindow *root, TzpWindow *block)
{
    std::vector<TRect> rects;
    if (!root->FloatingWindows)
        return rects;
    // A picture may be anchored deep inside the block, so the chain of parents is climbed from its
    // anchor until the block is met or the chain ends.
    for (TzpWindow *window : root->FloatingWindows->Items())
        for (TzpWindow *anchor = window->Anchor; anchor; anchor = anchor->Parent)
            if (anchor == block) {
                // Right and bottom are the last pixels inside: a picture at left 10 with width 50
                // ends at 59.
                rects.push_back({window->Left, window->Top, window->Left + window->Width - 1,
                                 window->Top + window->Height - 1});
                break;
            }
    // The caller compares a list from before the edit with one from after it; sorting keeps a mere
    // change in the order of the windows from looking like a moved picture.
    std::sort(rects.begin(), rects.end(), [](const TRect &a, const TRect &b) {
        return std::tie(a.Left, a.Top, a.Right, a.Bottom) < std::tie(b.Left, b.Top, b.Right, b.Bottom);
    });
    return rects;
}

} // namespace

bool TzpHTMLEditBase::editCaretBlock(TzpMessage &edit, bool snapshot, bool notifyChange)
{
    // False is returned before anything has been touched, neither the undo list nor the layout, so
    // the caller can run the same edit through EditDocument with the same snapshot setting.
    auto *block = dynamic_cast<TzpDivNode *>(CaretTopWindow());
    if (!block)
        return false;
    if (snapshot)
        TakeSnapshot();
    const int32_t oldHeight = block->Height;
    const bool floats = RootWindow->FloatingWindows && RootWindow->FloatingWindows->Count() > 0;
    const std::vector<TRect> oldFloats = floats ? floatsInside(RootWindow, block) : std::vector<TRect>{};
    // Collect brings the block's content together, the message changes it there, and Relayout
    // makes the lines again. The old height and the old picture places had to be read before this.
    block->Collect();
    edit.Routing = zpRouteDirect;
    edit.ToRoot = false;
    edit.Target = block;
    WindowManager->Send(edit);
    block->Relayout();
    // Text flows round floated pictures: when the block's height or its own floats changed, the
    // lines of other blocks may move, and the whole document is laid out again.
    if (floats && (block->Height != oldHeight || floatsInside(RootWindow, block) != oldFloats)) {
        // The edit itself is already done. EditDocument is used only for its full layout, with a
        // message that changes nothing and without a second snapshot.
        TzpMessage again(zpRouteDirect, zpEdit::Nothing, nullptr);
        EditDocument(again, false, notifyChange);
        return true;
    }
    const int32_t delta = block->Height - oldHeight;
    if (delta != 0) {
        // The blocks below move with the change of height.
        bool after = false;
        // The flag is raised after the test, so the edited block itself stays where it is and only
        // its successors move. When the block grows from 40 to 60, the one below goes from 100 to
        // 120. Floating windows are left out.
        for (TzpWindow *child : RootWindow->Children.Items()) {
            if (after && !child->WindowFlags->GetFlag(zpWindowFloating))
                child->Top += delta;
            after = after || child == block;
        }
        RootWindow->UpdateHeight();
        RootWindow->Height = std::max(RootWindow->Height, MinimumDocumentHeight());
    }
    if (notifyChange)
        RequestDocumentChanged();
    RequestCursorMoved();
    RequestRepaint();
    ProcessPendingUpdates();
    return true;
}

namespace {

// Content that the body lays out as it stands: blocks one after the other, each with its
// closing tag, and nothing else but blanks.
bool onlyWholeBlocks(TzpDataChunk &chunk)
{
    // Setting e to the closing tag makes the loop go on behind it, so what is inside a block is
    // not looked at. An empty chunk also passes, which is why the caller asks for a caret as well.
    for (TzpChunkElement *e = chunk.First; e; e = e->Next) {
        if (TzpDataChunk::IsBlankChar(e))
            continue;
        TzpChunkElement *end = TzpDataChunk::IsBlockOpenTag(e) ? chunk.FindMatchingTag(e, nullptr) : nullptr;
        if (!end)
            return false;
        e = end;
    }
    return true;
}

} // namespace

// Edits the caret's top block together with one neighbour on each side, so that an edit may split
// the block or join it to the next without a layout of the whole document. False means that
// nothing was changed and no snapshot was taken, and the caller has to use EditDocument. Ids of
// elements the edit refers to go into needed; if one lies outside the range, the answer is false.
bool TzpHTMLEditBase::EditTopBlocks(TzpMessage &edit, bool snapshot, const std::vector<int32_t> &needed,
                                    bool notifyChange)
{
    TzpDocumentLockGuard lock(DocumentLock);
    TzpWindow *top = CaretTopWindow();
    if (!top || (RootWindow->FloatingWindows && RootWindow->FloatingWindows->Count() > 0))
        return false;
    const std::vector<TzpWindow *> children = RootWindow->Children.Items();
    const int index = RootWindow->Children.IndexOf(top);
    if (index < 0)
        return false;
    // With the caret in block 4 of a longer document the range is 3 to 5; at the first or last
    // block it ends at the edge of the document.
    const int first = std::max(index - 1, 0);
    const int last = std::min(index + 1, int(children.size()) - 1);
    std::vector<TzpDocumentNode *> range;
    for (int i = first; i <= last; ++i) {
        auto *node = dynamic_cast<TzpDocumentNode *>(children[size_t(i)]);
        if (!node || node->WindowFlags->GetFlag(zpWindowFloating) || node->HoldsChunk())
            return false;
        range.push_back(node);
    }
    if (!needed.empty()) {
        // The ids are looked up in a copy, because the blocks must keep their content as long as
        // the answer may still be false.
        TzpDataChunk copy;
        for (TzpDocumentNode *node : range)
            if (auto part = node->GetChunk(true))
                copy.InsertChunk(*part, nullptr, true);
        for (int32_t id : needed)
            if (!copy.FindElementById(id))
                return false;
    }
    if (snapshot)
        TakeSnapshot();
    // Read before the blocks go: the difference between this and the new bottom is how far the
    // blocks below have to move.
    const int32_t oldBottom = range.back()->Top + range.back()->Height;

    // The blocks' content, then the blocks go; the blocks below wait outside while the new ones
    // are laid out after the block above.
    auto content = std::make_unique<TzpDataChunk>();
    for (TzpDocumentNode *node : range)
        if (auto part = node->GetChunk(false))
            content->InsertChunk(*part, nullptr, true);
    for (TzpDocumentNode *node : range)
        RootWindow->RemoveChild(node).reset();
    std::vector<std::unique_ptr<TzpWindow>> below;
    for (size_t i = size_t(last) + 1; i < children.size(); ++i)
        below.push_back(RootWindow->RemoveChild(children[i]));

    // Everything back in one piece (the blocks above and any new ones, the rest of the edited
    // content, the blocks below) and laid out whole: after an edit or a layout that failed, or
    // an edit whose result the body must lay out itself.
    auto layOutWhole = [&](std::unique_ptr<TzpDataChunk> middle) {
        // The order decides the order of the text: first what the root has, then the edited
        // middle, then the blocks that waited outside. If one of them were left out, its text
        // would be missing from the document.
        auto whole = RootWindow->GetChunk(false);
        if (middle)
            whole->InsertChunk(*middle, nullptr, true);
        for (auto &window : below) {
            if (auto *node = dynamic_cast<TzpDocumentNode *>(window.get()))
                if (auto part = node->GetChunk(false))
                    whole->InsertChunk(*part, nullptr, true);
        }
        below.clear();
        RebuildLayout(true, false, std::move(whole));
    };

    // The root poses as the holder of a whole document's content, although it has only the range,
    // so that the edit message finds its content where it looks for it after a full collect.
    RootWindow->Chunk = std::move(content);
    RootWindow->WindowFlags->SetFlag(zpNodeHoldsChunk, true);
    auto takeBack = [&] {
        // Taken back on both ways out of the edit. If the flag stayed up, the root would still
        // count as holding a chunk while its content is in child windows.
        RootWindow->WindowFlags->SetFlag(zpNodeHoldsChunk, false);
        return std::move(RootWindow->Chunk);
    };
    edit.Routing = zpRouteDirect;
    edit.Target = RootWindow;
    edit.ToRoot = false;
    try {
        WindowManager->Send(edit);
    } catch (...) {
        layOutWhole(takeBack());
        throw;
    }
    std::unique_ptr<TzpDataChunk> edited = takeBack();
    if (!edited)
        edited = std::make_unique<TzpDataChunk>();
    // Splitting and joining can leave remains around the caret and loose characters between
    // blocks; these are removed before deciding whether the result can be laid out block by block.
    CleanUpCaretBlock(*edited);
    edited->DeleteTopLevelChars();
    if (!edited->HasCaret() || !onlyWholeBlocks(*edited)) {
        layOutWhole(std::move(edited));
    } else {
        try {
            CreateChildNodes(*edited, *RootWindow);
        } catch (...) {
            // The blocks made so far give their content back with the rest.
            layOutWhole(std::move(edited));
            throw;
        }
        // Without any block left above, the waiting blocks start at the root's top inset.
        // Otherwise, with an old bottom of 300 and a new one of 340, each of them moves down by
        // 40.
        int32_t newBottom = RootWindow->InsetTop;
        if (RootWindow->ChildCount() > 0) {
            TzpWindow *lastNew = RootWindow->ChildAt(RootWindow->ChildCount() - 1);
            newBottom = lastNew->Top + lastNew->Height;
        }
        const int32_t delta = newBottom - oldBottom;
        for (auto &window : below) {
            window->Top += delta;
            RootWindow->AddChild(std::move(window));
        }
        below.clear();
        RootWindow->UpdateHeight();
        RootWindow->Height = std::max(RootWindow->Height, MinimumDocumentHeight());
        // CreateChildNodes stops with content remaining when it cannot make a node for it; this is
        // raised as an error and not passed over in silence.
        if (!edited->IsEmpty())
            throw EzpHtmlEditException(QStringLiteral("TzpHTMLEditBase.EditTopBlocks: content left over"));
    }
    // The notice carries the current ChangeKind, so callers set that field before the edit, as the
    // Enter command does.
    if (notifyChange)
        RequestDocumentChangedKind(ChangeKind);
    RequestCursorMoved();
    RequestRepaint();
    ProcessPendingUpdates();
    return true;
}

bool TzpHTMLEditBase::HasSelection()
{
    for (TzpTextNode *node : TextNodes())
        if (node->LineChunk && node->LineChunk->HasSelection())
            return true;
    return false;
}

void TzpHTMLEditBase::SelectAll()
{
    // Selecting changes the content's elements but not the document, so there is neither a
    // snapshot nor a change notice; ClearSelection is treated the same way.
    TzpMessage edit(zpRouteDirect, zpEdit::SelectAll, nullptr);
    EditDocument(edit, false, false);
}

void TzpHTMLEditBase::ClearSelection()
{
    TzpMessage edit(zpRouteDirect, zpEdit::ClearSelection, nullptr);
    EditDocument(edit, false, false);
}

void TzpHTMLEditBase::WrapSelection(const QString &tagText)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !HasSelection())
        return;
    // Formatting that the whole selection has already is taken off instead.
    auto content = RootWindow->GetChunk(true);
    std::unique_ptr<TStringList> common = content->GetCommonInlineTagsOfSelection(StyleSheet.get());
    // The tag is parsed and written out again so that it is compared in the form GetTagText gives,
    // whatever spelling the caller used. The same text then goes into the message.
    const QString normal = TzpHtmlTag::CreateFromText(StyleCallbacks, tagText)->GetTagText();
    bool has = false;
    for (int i = 0; common && i < common->Count(); ++i)
        has = has || common->Strings(i) == normal;
    TzpMessage edit(zpRouteDirect, has ? zpEdit::RemoveTag : zpEdit::WrapSelection, nullptr);
    edit.Text1 = normal;
    ChangeKind = dcUnknownChange;
    EditDocument(edit, true);
}

void TzpHTMLEditBase::ApplyTagToSelection(const QString &tagText, bool apply, const QString &customTagText)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !RootWindow || !HasSelection())
        return;
    // Unlike WrapSelection, this does not look at what the selection has already, so calling it
    // twice does not take the tag off again. The custom text is passed on only for the wrapping
    // kind.
    TzpMessage edit(zpRouteDirect, apply ? zpEdit::ApplyTag : zpEdit::WrapSelection, nullptr);
    edit.Text1 = TzpHtmlTag::CreateFromText(StyleCallbacks, tagText)->GetTagText();
    if (!apply)
        edit.Text2 = customTagText;
    ChangeKind = dcUnknownChange;
    EditDocument(edit, true);
}

void TzpHTMLEditBase::RemoveTagFromSelection(const QString &tagText)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !HasSelection())
        return;
    TzpMessage edit(zpRouteDirect, zpEdit::RemoveTag, nullptr);
    edit.Text1 = TzpHtmlTag::CreateFromText(StyleCallbacks, tagText)->GetTagText();
    EditDocument(edit, true);
}

std::unique_ptr<TzpDataChunk> TzpHTMLEditBase::selectedContent()
{
    // Works on a copy, which is cut down step by step to the selected characters and the tags that
    // still enclose them. The caret and the markers belong to the editor and must not travel to
    // the clipboard or to a caller. RootWindow has to exist.
    auto content = RootWindow->GetChunk(true);
    content->DeleteUnselectedChars();
    content->DeleteUnselectedEmptyTags();
    content->DeleteInlinePairsWithoutSelection();
    content->DeleteUnselectedBlockTags();
    for (TzpChunkElement *e = content->First; e;) {
        TzpChunkElement *next = e->Next;
        if (TzpDataChunk::IsCaret(e) || TzpDataChunk::IsMarker(e))
            content->DeleteElement(e, true);
        e = next;
    }
    return content;
}

void TzpHTMLEditBase::CopyToClipboard()
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (!RootWindow || !HasSelection() || !Host)
        return;
    auto content = selectedContent();
    int start = 0, end = 0;
    // Added indentation and filler no-break spaces would be part of the copied fragment and come
    // back with a paste, so both options are off for this one write and then return to the host's
    // settings.
    const bool beautify = CodeGenerator.BeautifyCode;
    CodeGenerator.BeautifyCode = false;
    const bool nbsp = CodeGenerator.PutNBSPIntoEmptyBlocks;
    CodeGenerator.PutNBSPIntoEmptyBlocks = false;
    const QString html = WriteHtml(*content, start, end, false, true);
    CodeGenerator.BeautifyCode = beautify;
    CodeGenerator.PutNBSPIntoEmptyBlocks = nbsp;
    Host->SetClipboard(html, GetSelectedText());
}

void TzpHTMLEditBase::CutToClipboard()
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !HasSelection())
        return;
    CopyToClipboard();
    TzpMessage edit(zpRouteDirect, zpEdit::DeleteSelection, nullptr);
    EditDocument(edit, true);
}

bool TzpHTMLEditBase::CanPaste()
{
    TzpDocumentLockGuard lock(DocumentLock);
    // The host sees the answer before it is returned and may turn it either way, for instance to
    // allow a clipboard format that only it can read.
    bool can = Host && !ReadOnly && (!Host->ClipboardHtml().isEmpty() || !Host->ClipboardText().isEmpty());
    DoCanPasteFromClipboard(can);
    return can;
}

void TzpHTMLEditBase::InsertHtml(const QString &html, bool inlineContent)
{
    insertHtml(html, inlineContent, true);
}

// PasteFromClipboard passes false for snapshot because it has taken one itself; a second would
// make the user undo the same paste twice.
void TzpHTMLEditBase::insertHtml(const QString &html, bool inlineContent, bool snapshot)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !RootWindow)
        return;
    // Foreign HTML passes the importer first: well nested, and nothing that runs script.
    TzpHtmlImporter importer;
    importer.OnSupportedCustomTag = TSupportedCustomTagEvent::Of<&TzpHTMLEditBase::importerCustomTag>(this);
    const QString clean = importer.Import(html, false);
    std::unique_ptr<TzpDataChunk> parsed = ParseFragment(clean);
    if (!parsed)
        return;
    // The body's content only.
    TzpChunkElement *bodyOpen = parsed->FindTag(zpTag::Body, zpTagOpening, nullptr, true);
    TzpChunkElement *bodyClose = bodyOpen ? parsed->FindTag(zpTag::Body, zpTagClosing, bodyOpen, true) : nullptr;
    std::unique_ptr<TzpDataChunk> body;
    // Three cases: a body with content gives that content, a body element with nothing in it gives
    // nothing to insert, and text without a body element is used whole.
    if (bodyOpen && bodyClose && bodyOpen->Next != bodyClose)
        body = parsed->ExtractRange(bodyOpen->Next, bodyClose->Prev);
    else if (!bodyOpen)
        body = std::move(parsed);
    if (!body || body->IsEmpty())
        return;
    for (TzpChunkElement *e = body->First; e;) {
        TzpChunkElement *next = e->Next;
        if (TzpDataChunk::IsCaret(e) || TzpDataChunk::IsMarker(e))
            body->DeleteElement(e, true);
        e = next;
    }
    AddImageSources(*body);
    RequestAllImages();
    // One snapshot before the selection goes and the fragment comes: one undo step.
    if (snapshot)
        TakeSnapshot();
    if (HasSelection()) {
        TzpMessage remove(zpRouteDirect, zpEdit::DeleteSelection, nullptr);
        EditDocument(remove, false);
    }
    // Inline: the whole fragment before the caret; otherwise its blocks become paragraph
    // breaks at the caret and its inline runs go in one after the other.
    TzpMessage edit(zpRouteDirect, inlineContent ? zpEdit::InsertInline : zpEdit::InsertRuns, nullptr);
    // The message only borrows the chunk; body remains the owner and lives until EditDocument has
    // returned.
    edit.Chunk = body.get();
    EditDocument(edit, false);
}

void TzpHTMLEditBase::PasteFromClipboard()
{
    TzpDocumentLockGuard lock(DocumentLock);
    // Nothing goes into a link's text: it would become part of the link.
    if (ReadOnly || !RootWindow || IsCaretInLink() || !CanPaste())
        return;
    // Taken before the host's handler runs, so whatever the handler inserts itself can also be
    // undone.
    TakeSnapshot();
    bool handled = false;
    DoPasteFromClipboard(handled);
    if (handled) {
        RequestDocumentChanged();
        RequestCursorMoved();
        RequestRepaint();
        ProcessPendingUpdates();
        return;
    }
    // HTML is preferred; plain text is tried only when the clipboard has no HTML at all.
    if (!pasteHtml())
        pasteText();
}

void TzpHTMLEditBase::pasteImageTag(void *, TzpMarkupTag &tag, QString &replacement)
{
    DoPasteImageFromClipboard(tag, replacement);
}

bool TzpHTMLEditBase::pasteHtml()
{
    QString html = Host->ClipboardHtml();
    if (html.isEmpty())
        return false;
    // The host may change each picture's tag, or put other HTML in its place.
    TzpDocumentImageTagProcessor pictures;
    pictures.OnImageTag = TParseCustomTagEvent::Of<&TzpHTMLEditBase::pasteImageTag>(this);
    html = pictures.Process(html);
    insertHtml(html, false, false);
    return true;
}

bool TzpHTMLEditBase::pasteText()
{
    QString text = Host->ClipboardText();
    if (text.isEmpty())
        return false;
    // Line ends as CR LF whatever the clipboard's owner wrote; a tab as its no-break spaces; with
    // several spaces allowed, all but the last of a run of spaces kept as no-break spaces.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // All line ends were first reduced to a single LF, so none is doubled here: "a", CR LF, "b",
    // CR, "c" becomes three lines separated by CR LF.
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    ReplaceTabs(text, QChar(0xA0), std::max(EditingOptions.TabStops, 1));
    if (EditingOptions.AllowMultipleSpaces)
        SpacePairsToNbsp(text);
    std::unique_ptr<TStringList> lines = SplitPlainTextIntoParagraphs(text);
    if (!lines || lines->Count() == 0)
        return true;
    // Each line keeps its CR when it ends a paragraph. An empty line closes an empty paragraph,
    // unless empty blocks may not pile up.
    QString joined;
    // With empty blocks not allowed to pile up, the lines "a\r", "\r" and "b" are joined to
    // "a\rb". If nothing remains, the method still returns true: there was text, and it has been
    // dealt with.
    for (int i = 0; i < lines->Count(); ++i)
        if (EditingOptions.AllowMultipleEmptyBlocks || lines->Strings(i) != QLatin1String("\r"))
            joined += lines->Strings(i);
    if (joined.isEmpty())
        return true;
    TzpMessage edit(zpRouteDirect, zpEdit::PasteText, nullptr);
    edit.Text1 = joined;
    ChangeKind = dcUnknownChange;
    EditDocument(edit, false);
    return true;
}

void TzpHTMLEditBase::deleteBeside(bool forward, bool word)
{
    // List handling gets the key first; when it returns true it has done all the work. After that
    // the block-only route is tried, and the layout of the whole document is the last resort.
    if (zpListKeys::BeforeDelete(*this, forward, word))
        return;
    TzpMessage edit(zpRouteDirect, forward ? zpEdit::DeleteAfter : zpEdit::DeleteBefore, nullptr);
    edit.Bool1 = word;
    ChangeKind = dcUnknownChange;
    // A deletion that stays inside the caret's top block lays out that block alone.
    if (!HasSelection() && caretContentInTopBlock(forward) && editCaretBlock(edit, true))
        return;
    EditDocument(edit, true);
}

// Left, right, word and document moves are left to the message handler, which walks the elements.
// Home, End and vertical moves depend on the lines on screen, so they are worked out here and
// turned into a message that places the caret at a known element. Nothing here takes a snapshot or
// reports a change.
void TzpHTMLEditBase::moveCaret(int32_t command, bool extend)
{
    TzpTextNode *node = CaretTextNode();
    int32_t caretX = 0;
    const bool vertical = command == zpCmd::Up || command == zpCmd::Down ||
                          command == zpCmd::PageUp || command == zpCmd::PageDown;
    // Vertical moves aim at the column where the series began: starting at 200, passing a line
    // that ends at 80, the caret is back at 200 on the next long line. A value of -1 means no
    // series is running, and any other move sets it.
    if (node && node->CaretPosition(caretX))
        caretX += node->AbsoluteLeft();
    if (!vertical)
        m_desiredCaretX = -1;
    else if (m_desiredCaretX < 0)
        m_desiredCaretX = caretX;

    TzpMessage edit(zpRouteDirect, zpEdit::MoveCaret, nullptr);
    edit.Int1 = command;
    edit.Bool1 = extend;
    // Tries the element at x, then the end of the line, then the place behind the line's last
    // element (Bool2). A line that offers none of them turns the message into one that does
    // nothing.
    auto placeIn = [&](TzpTextNode *target, int32_t x) {
        edit.Id = zpEdit::PlaceCaret;
        TzpChunkElement *element = target->ElementAtX(x - target->AbsoluteLeft());
        if (!element)
            element = target->LineEndElement();
        if (element) {
            edit.ElementId = element->Id;
            edit.Bool2 = false;
        } else if (target->LineChunk && target->LineChunk->Last) {
            edit.ElementId = target->LineChunk->Last->Id;
            edit.Bool2 = true;
        } else {
            edit.Id = zpEdit::Nothing;
        }
    };
    if (node && (command == zpCmd::Home || command == zpCmd::End)) {
        TzpChunkElement *element = command == zpCmd::Home ? node->LineStartElement() : node->LineEndElement();
        edit.Id = zpEdit::PlaceCaret;
        if (element) {
            edit.ElementId = element->Id;
        } else if (node->LineChunk && node->LineChunk->Last) {
            edit.ElementId = node->LineChunk->Last->Id;
            edit.Bool2 = true;
        } else {
            edit.Id = zpEdit::Nothing;
        }
    } else if (node && vertical) {
        TzpTextNode *target = nullptr;
        if (command == zpCmd::Up || command == zpCmd::Down) {
            target = verticalTarget(node, command == zpCmd::Down, m_desiredCaretX);
            if (roomBesideTable(node, target, command == zpCmd::Down))
                return;
            // A placeholder space that held the line open goes with the caret.
            for (TzpChunkElement *e = node->LineChunk ? node->LineChunk->First : nullptr; e; e = e->Next)
                edit.Bool3 = edit.Bool3 || (TzpDataChunk::IsChar(e) && e->Placeholder);
        } else if (command == zpCmd::PageUp || command == zpCmd::PageDown) {
            // The target line lies one window height away and the page scrolls by the same amount,
            // so the caret keeps roughly its height on screen. ScrollTo limits the distance at
            // either end of the document.
            const int32_t delta = command == zpCmd::PageUp ? -ClientHeight : ClientHeight;
            target = RootWindow->NearestTextNode(node->AbsoluteTop() + delta);
            ScrollTo(m_scrollY + delta);
        }
        if (target && target != node)
            placeIn(target, m_desiredCaretX);
        else
            edit.Id = zpEdit::Nothing;
    }
    // Handlers run during the edit may move the caret and reset the column, so it is kept here and
    // put back for the next vertical key.
    const int32_t keepX = m_desiredCaretX;
    EditDocument(edit, false, false);
    if (vertical)
        m_desiredCaretX = keepX;
}

void TzpHTMLEditBase::ExecuteEditorCommand(int32_t command, bool extendSelection)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (!RootWindow)
        return;
    switch (command) {
    case zpCmd::Enter:
        if (ReadOnly)
            return;
        if (zpListKeys::Enter(*this))
            return;
        // Both routes report the current ChangeKind, so it is set before the split and returned to
        // the general kind afterwards; later edits would otherwise be announced as splits.
        ChangeKind = dcSplitBlock;
        {
            // A split stays inside the caret's top block: the blocks there are laid out alone.
            TzpMessage edit(zpRouteDirect, zpEdit::SplitBlock, nullptr);
            if (HasSelection() || !EditTopBlocks(edit, true))
                EditDocument(edit, true);
        }
        ChangeKind = dcUnknownChange;
        return;
    case zpCmd::LineBreak:
        if (ReadOnly)
            return;
        {
            // Limited breaks look for a break beside the caret across blocks: the whole content.
            TzpMessage edit(zpRouteDirect, zpEdit::LineBreak, nullptr);
            if (HasSelection() || !EditingOptions.AllowMultipleLineBreaks || !editCaretBlock(edit, true))
                EditDocument(edit, true);
        }
        return;
    case zpCmd::Backspace:
    case zpCmd::Delete:
        // For these two commands the second argument does not extend a selection: it means that a
        // whole word is deleted.
        if (!ReadOnly)
            deleteBeside(command == zpCmd::Delete, extendSelection);
        return;
    case zpCmd::Left:
    case zpCmd::Right:
    case zpCmd::Up:
    case zpCmd::Down:
    case zpCmd::Home:
    case zpCmd::End:
    case zpCmd::WordLeft:
    case zpCmd::WordRight:
    case zpCmd::DocumentStart:
    case zpCmd::DocumentEnd:
    case zpCmd::PageUp:
    case zpCmd::PageDown:
        moveCaret(command, extendSelection);
        // Bringing the caret into view scrolls only as far as its line; this also shows whatever
        // space lies above the first line.
        if (command == zpCmd::DocumentStart)
            ScrollTo(0);
        return;
    case zpCmd::SelectAll:
        SelectAll();
        return;
    case zpCmd::SelectBlock:
        SelectCaretBlock();
        return;
    case zpCmd::SelectTextBlock:
        SelectCaretLine();
        return;
    case zpCmd::PreviousBlock:
    case zpCmd::NextBlock:
        SelectToBlockEdge(command == zpCmd::NextBlock);
        return;
    case zpCmd::Tab:
    case zpCmd::ShiftTab:
        // Moving between cells changes no text, so it is tried before the read-only test and works
        // in a read-only document too.
        if (TabBetweenCells(command == zpCmd::ShiftTab) || ReadOnly)
            return;
        if (command == zpCmd::Tab && EditingOptions.TabStops > 0) {
            // With TabStops at 4 the key inserts four no-break spaces. Only when the setting is 0
            // does Tab reach the list indentation below.
            InsertTextAtCaret(QString(std::max(EditingOptions.TabStops, 1), QChar(0xA0)));
            return;
        }
        // At the start of a list item the list's indentation changes.
        if (GetListState() != 38 && caretAtBlockStart()) {
            if (command == zpCmd::Tab)
                IncreaseListIndent(2);
            else
                DecreaseListIndent();
        }
        return;
    case zpCmd::Escape:
        // Escape without a selection does nothing here, though KeyDown still reports the key as
        // used.
        if (HasSelection())
            ClearSelection();
        return;
    case zpCmd::Copy:
        CopyToClipboard();
        return;
    case zpCmd::Cut:
        CutToClipboard();
        return;
    case zpCmd::Paste:
        PasteFromClipboard();
        return;
    // The host may switch each of the three shortcuts off; the key then does nothing.
    case zpCmd::Bold:
        if (EditingOptions.Shortcuts->Bold)
            ToggleInlineTag(QStringLiteral("b"));
        return;
    case zpCmd::Italic:
        if (EditingOptions.Shortcuts->Italic)
            ToggleInlineTag(QStringLiteral("i"));
        return;
    case zpCmd::Underline:
        if (EditingOptions.Shortcuts->Underline)
            ToggleInlineTag(QStringLiteral("u"));
        return;
    case zpCmd::Undo:
        Undo();
        return;
    case zpCmd::Redo:
        Redo();
        return;
    case zpCmd::Relayout:
        RebuildLayout(true, false, nullptr);
        return;
    default:
        return;
    }
}

// Returns true when the key was used and false when the host should treat it as its own, such as a
// key without a command or Enter while WantReturns is off. A selected picture gets the command
// before the text does.
bool TzpHTMLEditBase::KeyDown(uint8_t key, TShortCut shift)
{
    TzpDocumentLockGuard lock(DocumentLock);
    // After a failed paint the control shows the error only and takes no input.
    if (PaintError)
        return false;
    const TShortCut pressed = ShortCut(key, shift);
    int32_t command = KeyTable->Lookup(pressed);
    if (command < 0)
        return false;
    if (command == zpCmd::Enter && !WantReturns)
        return false;
    if (imageModeKey(command))
        return true;
    // Shift extends the selection for moves, but for the two deleting keys Ctrl decides:
    // Ctrl+Backspace removes a word, and Shift+Backspace acts like the plain key.
    bool extend = (shift & scShift) != 0;
    if (command == zpCmd::Backspace || command == zpCmd::Delete)
        extend = (shift & scCtrl) != 0; // with Ctrl: a word
    ExecuteEditorCommand(command, extend);
    return true;
}

void TzpHTMLEditBase::AddKeyCommand(int32_t command, const std::vector<TShortCut> &shortcuts,
                                    bool replace, bool anyShift)
{
    TzpDocumentLockGuard lock(DocumentLock);
    // The old rows go once, before the loop, so all shortcuts of this call stay in the table
    // together.
    if (replace)
        KeyTable->RemoveCommand(command);
    for (TShortCut shortcut : shortcuts)
        KeyTable->AddRow(shortcut, command, anyShift);
}

void TzpHTMLEditBase::LoadDefaultKeyTable()
{
    using namespace zpKey;
    const auto key = [](uint8_t k, TShortCut s = 0) { return ShortCut(k, s); };
    AddKeyCommand(zpCmd::Enter, {key(Return)}, false, false);
    AddKeyCommand(zpCmd::Backspace, {key(Back), key(Back, scCtrl), key(Back, scShift)}, false, false);
    AddKeyCommand(zpCmd::Delete, {key(Delete), key(Delete, scCtrl)}, false, false);
    AddKeyCommand(zpCmd::Escape, {key(Escape)}, false, false);
    AddKeyCommand(zpCmd::Tab, {key(zpKey::Tab)}, false, false);
    AddKeyCommand(zpCmd::ShiftTab, {key(zpKey::Tab, scShift)}, false, false);
    // The movement keys are added with anyShift, so one row serves the key with and without Shift;
    // KeyDown reads Shift itself to decide about extending the selection.
    AddKeyCommand(zpCmd::Left, {key(zpKey::Left)}, false, true);
    AddKeyCommand(zpCmd::Right, {key(zpKey::Right)}, false, true);
    AddKeyCommand(zpCmd::Up, {key(zpKey::Up)}, false, true);
    AddKeyCommand(zpCmd::Down, {key(zpKey::Down)}, false, true);
    AddKeyCommand(zpCmd::Home, {key(zpKey::Home)}, false, true);
    AddKeyCommand(zpCmd::End, {key(zpKey::End)}, false, true);
    AddKeyCommand(zpCmd::WordLeft, {key(zpKey::Left, scCtrl)}, false, true);
    AddKeyCommand(zpCmd::WordRight, {key(zpKey::Right, scCtrl)}, false, true);
    AddKeyCommand(zpCmd::DocumentStart, {key(zpKey::Home, scCtrl)}, false, true);
    AddKeyCommand(zpCmd::DocumentEnd, {key(zpKey::End, scCtrl)}, false, true);
    AddKeyCommand(zpCmd::PageUp, {key(zpKey::PageUp)}, false, true);
    AddKeyCommand(zpCmd::PageDown, {key(zpKey::PageDown)}, false, true);
    AddKeyCommand(zpCmd::Relayout, {key('T', scCtrl)}, false, false);
    AddKeyCommand(zpCmd::SelectAll, {key('A', scCtrl)}, false, false);
    AddKeyCommand(zpCmd::SelectTextBlock, {key('L', scCtrl)}, false, false);
    AddKeyCommand(zpCmd::PreviousBlock, {key(zpKey::Up, scCtrl | scShift)}, false, false);
    AddKeyCommand(zpCmd::NextBlock, {key(zpKey::Down, scCtrl | scShift)}, false, false);
    AddKeyCommand(zpCmd::SelectBlock, {key('B', scCtrl | scShift)}, false, false);
    AddKeyCommand(zpCmd::Copy, {key('C', scCtrl), key(Insert, scCtrl)}, false, false);
    AddKeyCommand(zpCmd::Paste, {key('V', scCtrl), key(Insert, scShift)}, false, false);
    AddKeyCommand(zpCmd::Cut, {key('X', scCtrl), key(Delete, scShift)}, false, false);
    AddKeyCommand(zpCmd::LineBreak, {key(Return, scShift)}, false, false);
    AddKeyCommand(zpCmd::Bold, {key('B', scCtrl)}, false, false);
    AddKeyCommand(zpCmd::Underline, {key('U', scCtrl)}, false, false);
    AddKeyCommand(zpCmd::Italic, {key('I', scCtrl)}, false, false);
    AddKeyCommand(zpCmd::Undo, {key('Z', scCtrl), key(Back, scAlt)}, false, false);
    AddKeyCommand(zpCmd::Redo, {key('Y', scCtrl)}, false, false);
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TzpHTMLEditBase::MouseDown(int32_t x, int32_t y, bool shift, int clickCount, int button)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (PaintError || !RootWindow)
        return;
    MouseScroller->MouseDown(button, button == 2 ? ssRight : ssLeft, x, y);
    if (imageMouseDown(x, y, button, clickCount))
        return;
    // Mouse positions are relative to the window, the layout uses document positions: with the
    // page scrolled by 500, y 30 becomes 530.
    const int32_t ax = x + Canvas->ViewRect.Left, ay = y + Canvas->ViewRect.Top;
    if (button == 2) {
        rightMouseDown(x, y, ax, ay);
        return;
    }
    if (button != 1)
        return;
    // Only a plain single press can take hold of a column border. With Shift, or as part of a
    // double click, the press goes to the text.
    if (clickCount == 1 && !shift && ColumnDrag->Press(*this, ax, ay)) {
        m_mouseSelecting = false;
        if (Host)
            Host->RequestRepaint();
        return;
    }
    if (!placeCaretAt(ax, ay, shift))
        return;
    m_mouseSelecting = true;
    // A double click selects the word; a click soon after at the same place, the block.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (clickCount >= 2) {
        m_mouseSelecting = false;
        // A handler may take the double click for itself; without one the word is selected.
        bool handled = false;
        // With a handler connected, handled starts as true, so the word is selected only if the
        // handler sets it back to false.
        if (OnTextDoubleClicked) {
            handled = true;
            DoTextDoubleClicked(handled);
        }
        if (!handled)
            SelectWordAtCaret();
        m_lastDoubleClick = now;
        m_lastClickX = x;
        m_lastClickY = y;
    } else if (!shift && m_lastDoubleClick >= 0 && now - m_lastDoubleClick <= DoubleClickTime &&
               std::abs(x - m_lastClickX) <= 2 && std::abs(y - m_lastClickY) <= 2) {
        m_mouseSelecting = false;
        // The series ends here, so a further click places the caret again. The tolerance is 2
        // pixels in each direction; a press 3 pixels away counts as a new click.
        m_lastDoubleClick = -1;
        SelectCaretBlock();
    }
}

void TzpHTMLEditBase::rightMouseDown(int32_t x, int32_t y, int32_t ax, int32_t ay)
{
    // A spelling mark shows its own menu.
    if (SmartTags && SmartTags->ExecuteAt(ax, ay))
        return;
    // The caret follows the click, unless it would end a selection the menu is to act on.
    if (!HasSelection())
        placeCaretAt(ax, ay, false);
    // Over a link the link's menu comes when the button is released.
    if (zpEditorQueries::LinkAt(*this, ax, ay))
        return;
    // Reached after the caret has followed the click, so the question about the table concerns the
    // place clicked, unless a selection kept the caret where it was.
    if (Host)
        Host->ShowPopupMenu(IsCaretInTable() ? zpTablePopupMenu : zpPopupMenu, TPoint{x, y});
}

bool TzpHTMLEditBase::placeCaretAt(int32_t ax, int32_t ay, bool extend)
{
    TzpTextNode *target = nullptr;
    for (TzpTextNode *node : TextNodes()) {
        const TRect r = node->GetAbsoluteRect();
        if (ax >= r.Left && ax <= r.Right && ay >= r.Top && ay <= r.Bottom) {
            target = node;
            break;
        }
    }
    // Outside every line, as in a margin or between blocks, the line nearest in height takes the
    // click. False means the document has no line to offer.
    if (!target)
        target = RootWindow->NearestTextNode(ay);
    if (!target)
        return false;
    TzpMessage edit(zpRouteDirect, zpEdit::PlaceCaret, nullptr);
    edit.Bool1 = extend;
    // ElementAtX counts from the left edge of the line. Where it finds nothing, the line's end is
    // used, then the place behind its last element.
    TzpChunkElement *element = target->ElementAtX(ax - target->AbsoluteLeft());
    if (!element)
        element = target->LineEndElement();
    if (element) {
        edit.ElementId = element->Id;
    } else if (target->LineChunk && target->LineChunk->Last) {
        edit.ElementId = target->LineChunk->Last->Id;
        edit.Bool2 = true;
    } else {
        return false;
    }
    m_desiredCaretX = -1;
    EditDocument(edit, false, false);
    return true;
}

void TzpHTMLEditBase::MouseMove(int32_t x, int32_t y, bool leftButton)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (PaintError)
        return;
    // Kept for autoScroll, which is called by a timer and is not told where the pointer is.
    m_lastMouseX = x;
    m_lastMouseY = y;
    m_lastMouseLeft = leftButton;
    // A selection or a picture dragged past the top or bottom edge scrolls the page.
    MouseScroller->MouseMove(leftButton && (m_mouseSelecting || MouseImage) ? ssLeft : 0, x, y);
    if (ColumnDrag->Dragging()) {
        ColumnDrag->Move(x + Canvas->ViewRect.Left);
        SetEditorCursor(zpCursorHSplit);
        if (Host)
            Host->RequestRepaint();
        return;
    }
    if (imageMouseMove(x, y, leftButton))
        return;
    UpdateMouseCursor(x, y);
    if (!leftButton || !m_mouseSelecting)
        return;
    // Dragging is a press with Shift at the new point: the caret end of the selection moves and
    // the other end stays. Passing Shift also keeps this call out of the test for a third click.
    MouseDown(x, y, true, 1);
}

void TzpHTMLEditBase::UpdateMouseCursor(int32_t x, int32_t y)
{
    if (!RootWindow)
        return;
    const int32_t ax = x + Canvas->ViewRect.Left, ay = y + Canvas->ViewRect.Top;
    int cursor = 0; // the control's own
    if (TzpColumnDrag::OverBorder(*this, ax, ay))
        cursor = zpCursorHSplit; // a table's column border can be moved
    else if (zpEditorQueries::LinkAt(*this, ax, ay) && !HasSelection())
        cursor = LinkHoverCursor;
    SetEditorCursor(cursor);
}

void TzpHTMLEditBase::MouseUp(int32_t x, int32_t y, int button)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (PaintError)
        return;
    // The scroller is told first so that automatic scrolling ends whichever branch below takes the
    // release.
    MouseScroller->MouseUp(button, 0, x, y);
    m_mouseSelecting = false;
    if (ColumnDrag->Dragging()) {
        ColumnDrag->Release(*this);
        if (Host)
            Host->RequestRepaint();
        return;
    }
    if (imageMouseUp(x, y) || !RootWindow)
        return;
    // Over text with nothing selected: a right button over a link shows the link's menu, any
    // other release is a click on the text.
    const int32_t ax = x + Canvas->ViewRect.Left, ay = y + Canvas->ViewRect.Top;
    if (!TextNodeAt(ax, ay) || HasSelection())
        return;
    if (button == 2 && zpEditorQueries::LinkAt(*this, ax, ay)) {
        if (Host)
            Host->ShowPopupMenu(zpLinkPopupMenu, TPoint{x, y});
        return;
    }
    DoTextClicked();
}

void TzpHTMLEditBase::autoScroll(TzpMouseScrollManager *, int32_t delta)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (PaintError || !RootWindow)
        return;
    const int32_t y = m_scrollY + delta;
    // In a window 400 high and scrolled to 200, a step of 1000 goes to 599 and not to 1200, so no
    // text is skipped unseen. ScrollTo applies the limit at the end of the document.
    if (y < 0)
        ScrollTo(0);
    else if (y > m_scrollY + ClientHeight - 1)
        ScrollTo(m_scrollY + ClientHeight - 1); // at most a page at a time
    else
        ScrollTo(y);
    // The content moved under the pointer: the selection (or the dragged picture) follows it to
    // the edge the pointer left by.
    if (m_lastMouseLeft && (m_mouseSelecting || MouseImage)) {
        // A pointer at -30 is taken as 0, and one at 430 in a window of 400 as 399. The inner max
        // keeps the upper bound from falling below the lower one, which std::clamp does not allow,
        // when the window has no height.
        const int32_t edgeY = std::clamp(m_lastMouseY, 0, std::max(ClientHeight - 1, 0));
        if (MouseImage)
            imageMouseMove(m_lastMouseX, edgeY, true);
        else
            MouseDown(m_lastMouseX, edgeY, true, 1);
    }
}

TzpTextNode *TzpHTMLEditBase::TextNodeAt(int32_t ax, int32_t ay) const
{
    for (TzpTextNode *node : TextNodes()) {
        const TRect r = node->GetAbsoluteRect();
        if (ax >= r.Left && ax <= r.Right && ay >= r.Top && ay <= r.Bottom)
            return node;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Painting and scrolling

void TzpHTMLEditBase::PaintDocument(QImage &target)
{
    TzpDocumentLockGuard lock(DocumentLock);
    // The canvas borrows the caller's image for this call only and is detached below even after a
    // failed paint. With the origin at the scroll position, everything is drawn in document
    // coordinates, which is why the background starts at m_scrollY.
    Canvas->SetHandle(&target);
    Canvas->SetOrigin(0, m_scrollY);
    Canvas->SetSize(target.width(), target.height());
    Canvas->GetBrush().Color = MemoStyle ? TColor(0xFFFFFF) : AppWorkspaceColor;
    Canvas->GetBrush().Style = bsSolid;
    Canvas->FillRect(0, m_scrollY, target.width() - 1, m_scrollY + target.height() - 1);
    try {
        if (RootWindow)
            WindowManager->PaintAll();
        paintImageOverlay();
        if (RootWindow && !MemoStyle && ShowDocumentFrame)
            Canvas->DrawFrameWithShadow(RootWindow->GetAbsoluteRect());
    } catch (const Exception &e) {
        // A failed paint is never reported from inside painting: the control shows the text.
        PaintError = true;
        PaintErrorText = e.Message;
    }
    Canvas->SetHandle(nullptr);
    // Drawn straight onto the image after the document, so the drag line lies on top; it gets the
    // scroll position because the canvas is already detached.
    if (ColumnDrag->Dragging())
        ColumnDrag->Paint(target, m_scrollY);
    if (Caret)
        Caret->UpdatePosition();
}

void TzpHTMLEditBase::SetClientSize(int32_t width, int32_t height)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (width == ClientWidth && height == ClientHeight)
        return;
    ClientWidth = width;
    ClientHeight = height;
    Canvas->SetSize(width, height);
    // The sizes are stored even during a load, which does its own layout of the body. A call with
    // the same size returned earlier, so repeated resize events cost nothing.
    if (RootWindow && !LoadingFlag)
        RebuildLayout(true, false, nullptr);
}

void TzpHTMLEditBase::UpdateScrollRanges()
{
    const int32_t height = GetDocumentHeight();
    // A document of 1000 in a window of 400 can scroll to 600 at most; if edits shorten it to 700,
    // a position of 600 is pulled back to 300. A document shorter than the window stays at 0.
    m_scrollY = std::clamp(m_scrollY, 0, std::max(0, height - ClientHeight));
    if (Host)
        Host->ScrollRangeChanged(height, m_scrollY);
}

void TzpHTMLEditBase::ScrollTo(int32_t y)
{
    const int32_t height = GetDocumentHeight();
    const int32_t clamped = std::clamp(y, 0, std::max(0, height - ClientHeight));
    // Leaving here when nothing moves saves the host a repaint and a scroll bar update for each
    // key typed inside the visible part.
    if (clamped == m_scrollY)
        return;
    m_scrollY = clamped;
    Canvas->SetOrigin(0, m_scrollY);
    if (Host) {
        Host->ScrollRangeChanged(height, m_scrollY);
        Host->RequestRepaint();
    }
    if (Caret)
        Caret->UpdatePosition();
}

void TzpHTMLEditBase::ScrollCaretIntoView()
{
    TzpTextNode *node = CaretTextNode();
    if (!node || !Caret)
        return;
    int32_t x = 0;
    node->CaretPosition(x);
    const TPoint offset = node->GetRootOffset();
    WindowManager->SetFocusNode(node, false);
    Caret->SetBounds(offset.X + x, offset.Y, 2, node->Height);
    // Scrolls only as far as needed: a line ending at 899 in a window of 400 gives position 500,
    // which shows 500 to 899. The top is tested first.
    const int32_t top = node->AbsoluteTop(), bottom = node->AbsoluteBottom();
    if (top < m_scrollY)
        ScrollTo(top);
    else if (bottom >= m_scrollY + ClientHeight)
        ScrollTo(bottom - ClientHeight + 1);
    Canvas->SetOrigin(0, m_scrollY);
    if (Host && Host->HasFocus() && SelectionMode == 0)
        Caret->SetVisible(true);
    Caret->UpdatePosition();
}

// ---------------------------------------------------------------------------------------------
// Properties

void TzpHTMLEditBase::SetDocumentWidth(int32_t value)
{
    // Values under 100 are ignored without an error, and the former width stays.
    if (value < 100)
        return;
    DocumentWidth = value;
    if (RootWindow && !LoadingFlag)
        RebuildLayout(true, false, nullptr);
}

void TzpHTMLEditBase::SetMemoStyle(bool value)
{
    if (value == MemoStyle)
        return;
    // The style decides the page's minimum height as well as its background, so a repaint alone
    // would not be enough.
    MemoStyle = value;
    if (RootWindow)
        RebuildLayout(true, false, nullptr);
}

void TzpHTMLEditBase::SetReadOnly(bool value) { ReadOnly = value; }

// ---------------------------------------------------------------------------------------------
// Images

namespace {

// This limits the size of the file on disk, tested before it is read; it says nothing about the
// picture's dimensions.
constexpr qint64 MaxPictureBytes = 32 * 1024 * 1024;

bool insideFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    // The path must already be canonical; the folder is made so here, and one that does not exist
    // gives false. The added slash matters: without it "/docs/ab/x.png" would count as lying
    // inside "/docs/a".
    return !canonicalFolder.isEmpty() &&
           (path == canonicalFolder || path.startsWith(canonicalFolder + QLatin1Char('/')));
}

QImage loadLocalPicture(const QString &source, const QString &imageFolder)
{
    QImage picture;
    const QUrl url(source);
    const QString scheme = url.scheme().toLower();
    if (!scheme.isEmpty() && scheme != QLatin1String("file"))
        return picture;
    // Only regular files of the document's folder or the program's: never a device, a pipe or
    // another user's file named by an address in the document.
    const QString relative = scheme.isEmpty() ? source : url.toLocalFile();
    const QString path = QDir(imageFolder.isEmpty() ? QDir::currentPath() : imageFolder).filePath(relative);
    const QFileInfo info(path);
    // The canonical path has links and ".." resolved, so the folder test looks at where the file
    // really is, not at how the source spells it. Without an image folder, relative names start
    // from the current directory, but only files below the program's folder pass. Refusal gives a
    // null picture and no error.
    const QString canonical = info.canonicalFilePath();
    if (info.isFile() && info.size() <= MaxPictureBytes && !canonical.isEmpty() &&
        (insideFolder(canonical, imageFolder) || insideFolder(canonical, QCoreApplication::applicationDirPath())))
        picture.load(canonical);
    return picture;
}

// ImageOf returns a reference, so the answer for a missing picture needs an object that outlives
// the call.
const QImage nullPicture;

} // namespace

void TzpHTMLEditBase::newImageCache()
{
    // The waiting sizes are keyed by ids of the old cache and go with it. The folder is remembered
    // so that runLoader can tell when relative sources have come to mean other files.
    ImageCache = std::make_unique<TzpImageCache>();
    m_imageCacheFolder = ImageFolder;
    ImageCache->OnCreateScaledGraphic =
        TzpCreateScaledGraphicEvent::Of<&TzpHTMLEditBase::createScaledGraphic>(this);
    m_requestSizes.clear();
}

void TzpHTMLEditBase::ClearImages() { newImageCache(); }

void TzpHTMLEditBase::AddImageSources(TzpDataChunk &content)
{
    for (TzpChunkElement *e = content.First; e; e = e->Next) {
        if (!TzpDataChunk::IsTagOfIdAndKind(e, zpTag::Img, zpTagEmpty))
            continue;
        const QString source = e->Tag->GetAttribute(QStringLiteral("src"));
        if (source.isEmpty() || ImageCache->Contains(source))
            continue;
        // The source enters the cache without a picture, which is how RequestAllImages finds it.
        // Several tags with one source make one entry, and the first tag's size goes with the
        // request; 0 stands for a size that is not given.
        const int32_t id = ImageCache->Add(source, nullptr, nullptr);
        TzpHtmlTag &tag = *e->Tag;
        m_requestSizes.insert(id, QSize(tag.HasValidWidth() ? std::max(tag.GetWidth(), 0) : 0,
                                        tag.HasValidHeight() ? std::max(tag.GetHeight(), 0) : 0));
    }
}

bool TzpHTMLEditBase::RequestAllImages()
{
    TImageIDArray ids;
    ImageCache->GetIdsWithoutGraphic(ids);
    if (ids.empty())
        return false;
    DoInitiateImageRequesting(ids);
    // Works on the list of ids gathered beforehand, so handlers that change the cache do not
    // disturb the loop. Sources that got no picture earlier are asked for again, with size 0 by 0.
    for (int32_t id : ids) {
        const QSize size = m_requestSizes.value(id, QSize(0, 0));
        RequestImage(id, size.width(), size.height());
    }
    m_requestSizes.clear();
    DoDoneRequestingImages();
    return true;
}

void TzpHTMLEditBase::RequestImage(int32_t imageId, int32_t width, int32_t height)
{
    TzpImageCacheElement entry;
    if (!ImageCache->FindById(imageId, entry))
        return;
    // The host's handler comes first; only when it leaves the picture empty is the source tried as
    // a local file.
    QImage picture;
    std::shared_ptr<void> owner;
    DoRequestImage(imageId, width, height, picture, owner);
    if (picture.isNull())
        picture = loadLocalPicture(entry.Source, ImageFolder);
    // The handler may have dropped the entry (a new cache).
    if (ImageCache->IndexOfId(imageId) < 0)
        return;
    if (!picture.isNull())
        ImageCache->SetGraphicById(imageId, std::make_unique<QImage>(std::move(picture)));
    ImageCache->SetGraphicOwner(imageId, std::move(owner));
}

const QImage &TzpHTMLEditBase::ImageOf(const QString &source)
{
    if (source.isEmpty())
        return nullPicture;
    // A source met for the first time is requested on the spot. One that is in the cache without a
    // picture is not asked for again here, so a missing file does not cause a request at each
    // layout.
    if (!ImageCache->Contains(source)) {
        const int32_t id = ImageCache->Add(source, nullptr, nullptr);
        RequestImage(id);
    }
    const QImage *picture = ImageCache->GetGraphic(source);
    return picture ? *picture : nullPicture;
}

void TzpHTMLEditBase::createScaledGraphic(TzpImageCache *, const QString &source, int32_t width, int32_t height,
                                          std::unique_ptr<QImage> &picture)
{
    if (width <= 0 || height <= 0)
        return;
    QImage scaled;
    DoRequestResizedGraphic(source, width, height, scaled);
    // The host may supply a better version for this size; otherwise the original is scaled to
    // exactly these dimensions, whatever its proportion. With no original, the result stays null.
    if (scaled.isNull()) {
        const QImage *original = ImageCache->GetGraphic(source);
        if (!original || original->isNull())
            return;
        scaled = original->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    picture = std::make_unique<QImage>(std::move(scaled));
}

QSize TzpHTMLEditBase::ImageBoxSize(TzpHtmlTag &tag, int32_t room)
{
    const QImage &picture = ImageOf(tag.GetAttribute(QStringLiteral("src")));
    const int32_t tagWidth = tag.HasValidWidth() && tag.GetWidth() > 0 ? tag.GetWidth() : 0;
    const int32_t tagHeight = tag.HasValidHeight() && tag.GetHeight() > 0 ? tag.GetHeight() : 0;
    const bool known = picture.width() > 0 && picture.height() > 0;
    // A picture of unknown size without size attributes gets a box of 20 by 20. One given side of
    // a known picture fixes the other: for 400 by 200, a tag width of 100 gives a height of 50.
    // When the size is unknown, the box is square.
    int32_t width = 20, height = 20;
    // The proportion is only used when the picture has a size: never a division by zero.
    if (tagWidth > 0 && tagHeight > 0) {
        width = tagWidth;
        height = tagHeight;
    } else if (tagWidth > 0) {
        width = tagWidth;
        height = known ? int32_t(int64_t(tagWidth) * picture.height() / picture.width()) : tagWidth;
    } else if (tagHeight > 0) {
        height = tagHeight;
        width = known ? int32_t(int64_t(tagHeight) * picture.width() / picture.height()) : tagHeight;
    } else if (known) {
        width = picture.width();
        height = picture.height();
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    // A box wider than the room shrinks in proportion: 400 by 200 in a room of 300 becomes 300 by
    // 150. The 64-bit product keeps large sizes from overflowing, and the height stays at least 1.
    if (DownsizingEnabled && room > 0 && width > room) {
        height = std::max<int32_t>(1, int32_t(int64_t(height) * room / width));
        width = room;
    }
    return {width, height};
}

// ---------------------------------------------------------------------------------------------
// Alignment and lists

void TzpHTMLEditBase::SetAlignment(int32_t alignment)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !RootWindow || alignment < 1 || alignment > 4)
        return;
    auto content = RootWindow->GetChunk(true);
    TzpChunkElement *caret = content->FindCaret();
    TzpChunkElement *block = caret ? content->FindEnclosingBlock(caret) : nullptr;
    if (block && block->Tag && !HasSelection()) {
        // Without a selection, a block that already has this alignment is left alone, which saves
        // an empty undo step and a change notice. Styles are pushed in the order element, class,
        // inline, so the more specific ones come later.
        TzpStyleStack stack(GetContextTree());
        for (int32_t id : {block->Tag->GetTagStyleId(), block->Tag->GetClassStyleId(), block->Tag->GetInlineStyleId()})
            if (id >= 0)
                stack.Push(id);
        TzpCSSAttributeList *attributes = stack.GetAttributes();
        if (attributes && attributes->GetTextAlign() == alignment)
            return;
    }
    TzpMessage edit(zpRouteDirect, zpEdit::Align, nullptr);
    edit.Int1 = alignment;
    EditDocument(edit, true);
}

uint8_t TzpHTMLEditBase::GetListState()
{
    TzpDocumentLockGuard lock(DocumentLock);
    TzpTextNode *line = CaretTextNode();
    // The innermost list item around the caret decides, so in a bulleted list inside a numbered
    // one the answer is the bulleted kind. The value 38 means that the caret is in no list, and
    // callers compare with it.
    for (TzpWindow *w = line; w; w = w->Parent)
        if (auto *item = dynamic_cast<TzpListItemNode *>(w)) {
            auto *list = dynamic_cast<TzpListNode *>(item->Parent);
            return list ? list->TagId() : uint8_t(38);
        }
    return 38;
}

bool TzpHTMLEditBase::GoToAnchor(const QString &name, bool byName, bool after)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (!RootWindow || name.isEmpty())
        return false;
    TzpMessage edit(zpRouteDirect, zpEdit::GoToAnchor, nullptr);
    edit.Text1 = name;
    edit.Bool1 = byName;
    edit.Bool2 = after;
    EditDocument(edit, false, false);
    // The message handler reports in Bool3 whether it found the anchor; when it did not, the page
    // does not scroll to the caret.
    if (edit.Bool3)
        ScrollCaretIntoView();
    return edit.Bool3;
}

std::unique_ptr<TzpDataChunk> TzpHTMLEditBase::GetSelectedContent()
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (!RootWindow || !HasSelection())
        return std::make_unique<TzpDataChunk>();
    return selectedContent();
}

bool TzpHTMLEditBase::IsCaretInLink()
{
    TzpDocumentLockGuard lock(DocumentLock);
    return zpEditorQueries::SpansAroundCursor(*this).contains(QStringLiteral("a"));
}

bool TzpHTMLEditBase::IsInTopLevelList()
{
    TzpDocumentLockGuard lock(DocumentLock);
    TzpTextNode *line = CaretTextNode();
    // The caret's line has to sit directly in the item, so a line inside another block in the item
    // gives false. The climb starts above the item's own list: any list found there means the item
    // is nested.
    auto *item = line ? dynamic_cast<TzpListItemNode *>(line->Parent) : nullptr;
    if (!item)
        return false;
    for (TzpWindow *w = item->Parent ? item->Parent->Parent : nullptr; w; w = w->Parent)
        if (dynamic_cast<TzpListNode *>(w))
            return false;
    return true;
}

bool TzpHTMLEditBase::CaretBlockHasList()
{
    TzpDocumentLockGuard lock(DocumentLock);
    TzpTextNode *line = CaretTextNode();
    TzpWindow *block = line ? line->Parent : nullptr;
    if (!block || block == RootWindow)
        return false;
    // Visits the windows below the block with a stack of its own instead of recursion, and stops
    // at the first list at whatever depth.
    std::vector<TzpWindow *> open = block->Children.Items();
    while (!open.empty()) {
        TzpWindow *w = open.back();
        open.pop_back();
        if (dynamic_cast<TzpListNode *>(w))
            return true;
        for (TzpWindow *child : w->Children.Items())
            open.push_back(child);
    }
    return false;
}

void TzpHTMLEditBase::MakeList(uint8_t listTagId)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !RootWindow || (listTagId != zpTag::Ul && listTagId != zpTag::Ol))
        return;
    // Asking for the kind of list the caret is already in takes the list away, so the same command
    // works as a switch. In a list of the other kind the edit below runs.
    if (GetListState() == listTagId) {
        RemoveList();
        return;
    }
    TzpMessage edit(zpRouteDirect, zpEdit::MakeList, nullptr);
    edit.TagId = listTagId;
    EditDocument(edit, true);
}

void TzpHTMLEditBase::RemoveList()
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !RootWindow || GetListState() == 38 || HasSelection())
        return;
    // Only an item of a list that is not nested, and that holds no list itself.
    TzpListItemNode *item = nullptr;
    for (TzpWindow *w = CaretTextNode(); w && !item; w = w->Parent)
        item = dynamic_cast<TzpListItemNode *>(w);
    // Another item further up means that the list is nested. These tests come before the edit, so
    // a refused call leaves no undo entry behind.
    for (TzpWindow *w = item ? item->Parent : nullptr; w; w = w->Parent)
        if (dynamic_cast<TzpListItemNode *>(w))
            return;
    for (TzpWindow *child : item ? item->Children.Items() : std::vector<TzpWindow *>{})
        if (dynamic_cast<TzpListNode *>(child))
            return;
    // The caret's item becomes a paragraph; the list is split around it.
    TzpMessage edit(zpRouteDirect, zpEdit::RemoveList, nullptr);
    EditDocument(edit, true);
}
