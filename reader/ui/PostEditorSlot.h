#pragma once
// The post editor frame the first browser tab holds in edit mode. The editor itself comes with
// the publishing windows; the browser only needs these few operations of it.
class QWidget;

class IPostEditorFrame {
public:
    virtual ~IPostEditorFrame() = default;
    virtual QWidget *widget() = 0;
    virtual bool HasUnsavedChanges() const = 0;
    virtual void SavePost() = 0;
};
