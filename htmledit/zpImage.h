#pragma once
// The host's view of one picture of the document (TzpImage), the recycler the image windows take
// these objects from, and the interface through which an image window reports to the control.
// A TzpImage names its picture by the element id of the img tag, so it stays valid across a
// relayout that makes new image windows; every read or change goes through the control.
#include "htmldoc/zpGeometry.h"
#include "htmldoc/zpTagParser.h"
#include "htmledit/zpObjectSelection.h"

#include <QString>
#include <cstdint>
#include <memory>

class TzpHTMLEditBase;
class TzpImageNode;
class TzpHtmlTag;
class TzpImage;

class TzpImage : public TzpSelectableObject {
public:
    TzpImage(TzpHTMLEditBase *editor, TzpImageNode *node, int32_t elementId)
        : Editor(editor), Node(node), ElementId(elementId)
    {
    }

    QString GetSrc() const;
    QString GetAlt() const;
    // Writes the alternative text; a change of the document only when it differs.
    void SetAlt(const QString &text);
    // A negative side removes that attribute; the document is laid out again and the picture
    // stays selected. Nothing in a read-only control.
    void SetSize(int32_t width, int32_t height);
    // 0 float left, 1 float right, 2 none. Nothing in a read-only control.
    void SetAlignment(int alignment);
    // Copies of the picture's tag and of the custom tag pair around the picture (none when
    // there is none), for the host to read and change. A change of a copy is written to the
    // document as one undo step; a new layout follows once the running event has returned.
    TzpMarkupTag *GetImageTag();
    TzpMarkupTag *GetCustomTag();
    // The copies are made again from the document on the next request.
    void ForgetTagCopies();
    TzpHTMLEditBase *GetEditor() const { return Editor; }
    int32_t GetElementId() const { return ElementId; }
    bool IsReadOnly() const;

    uint8_t Reserved = 0;
    TzpHTMLEditBase *Editor;
    TzpImageNode *Node; // the window that handed the object out; none once it is gone
    int32_t ElementId;

private:
    TzpHtmlTag *tag() const;
    void makeTagCopies();
    void tagCopyChanged(void *sender);
    bool m_copiesMade = false;
    std::unique_ptr<TzpMarkupTag> m_imageTagCopy;
    std::unique_ptr<TzpMarkupTag> m_customTagCopy;
};

// At most one object is kept for the next request while the keep flag is set, so that the object
// handed to an event survives the window that made it.
class TzpImageRecycler {
public:
    ~TzpImageRecycler() { ReleaseKept(); }
    std::unique_ptr<TzpImage> GetImage(TzpHTMLEditBase *editor, TzpImageNode *node, int32_t elementId);
    void ReturnImage(std::unique_ptr<TzpImage> &image);
    void KeepNext() { m_keep = true; }
    void ReleaseKept();

private:
    bool m_keep = false;
    std::unique_ptr<TzpImage> m_kept;
};

// What an image window tells the control.
class IzpImageHost {
public:
    virtual ~IzpImageHost() = default;
    virtual void ImageClicked(TzpImage *image, int button, const TPoint &point, bool &select) = 0;
    virtual void ImageSelected(TzpImage *image, bool &resizable, bool &movable) = 0;
    virtual void ImageChanged(TzpImage *image) = 0;
    virtual void ImageUnselected(TzpImage *image) = 0;
};
