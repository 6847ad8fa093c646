#pragma once
// The post editor frame the first browser tab holds in edit mode. The editor itself comes with
// the publishing windows; the browser only needs these few operations of it.
class QWidget;

class IPostEditorFrame {
public:
    virtual ~IPostEditorFrame() = default;
    virtual QWidget *widget() = 0;
    virtual bool HasUnsavedChanges() const = 0;
    // Saves the post as the user's "Save locally" does (the title checked first).
    virtual void SaveChanges() = 0;
};
