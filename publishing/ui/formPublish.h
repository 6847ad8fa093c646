#pragma once
// TfrmPublish: the post editor frame. A title box, the blog chooser, the WYSIWYG editor on the tab
// "  Preview  " and the same post as HTML source on the tab "  HTML  ", a tool bar, the enclosure
// strip and the editor's context menus. It turns the editor's content into a post and hands it to
// the post store (publishing/LocalXML.h), which writes it into the month file of the post's
// creation date; publishing happens elsewhere.
//
// One frame lives in the browser frame's first tab (edit mode); the main window drives it through
// NewPost, EditPost and InsertContent and answers what the frame needs of it through
// IPostEditorHost (the browser's edit mode, the blog accounts dialog, the vocabulary).
//
// Unsaved changes: the fingerprint of the content last saved or loaded; IsModified compares the
// editor's content with it, and the browser asks before it leaves edit mode, the main window before
// another post replaces this one and before the program ends.
#include "publishing/ui/PostPictures.h"
#include "reader/ui/PostEditorSlot.h"

#include <QWidget>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;
class TBlogs;
class TBlogSettings;
class TCustomBlog;
class TPublishItem;
class TPublishItems;
class TRSSItemEnclosure;
class TqxPreferences;
class TzpHTMLEdit;
class TzpHTMLEditBase;
class TzpMarkupTag;
class TzpHtmlEditActionList;
class TzpSpellingSmartTagHandler;
class TSpellChecker;
class TSpellLanguageComboBox;
class TSpellerDialog2;
class TTextControlSpellTarget;

// What the frame needs of the window that holds it.
class IPostEditorHost {
public:
    virtual ~IPostEditorHost() = default;
    // The browser shows (on) or hides the frame in place of its page.
    virtual void SetEditMode(bool on) = 0;
    // The blog accounts dialog; afterwards the host hands the accounts over with SetBlogs.
    virtual void RunBlogSettings() = 0;
    // The vocabulary learns a saved post's plain text.
    virtual void LearnPostText(const QString &text) = 0;
    // A post was saved (the host refreshes its post list and tree).
    virtual void PostSaved() = 0;
};

class TfrmPublish : public QWidget, public IPostEditorFrame {
public:
    explicit TfrmPublish(QWidget *owner = nullptr);
    ~TfrmPublish() override;

    // IPostEditorFrame (the browser): the save of "Save locally" (title checked first).
    QWidget *widget() override { return this; }
    bool HasUnsavedChanges() const override { return const_cast<TfrmPublish *>(this)->IsModified(); }
    void SaveChanges() override { aPublishSaveExecute(); }

    void SetHost(IPostEditorHost *host) { m_host = host; }
    void SetDataFolder(const QString &folder) { m_dataFolder = folder; }
    QString DataFolder() const { return m_dataFolder; }
    // The program's settings (the question before a captured video goes in); the caller keeps them.
    void SetPreferences(TqxPreferences *preferences) { m_preferences = preferences; }

    // The blog chooser from the accounts (the caller keeps them).
    void SetBlogs(TBlogs *blogs);
    // Reads the accounts file and fills the chooser from it.
    void aPublishLoadExecute();
    bool BlogsLoaded() const { return m_blogsLoaded; }

    // An empty post for the blog (none: the first of the chooser); answers the chosen blog.
    TCustomBlog *NewPost(TCustomBlog *blog);
    // A stored post becomes the one edited. The frame keeps its own copy: the store the post came
    // from may be reloaded (and its posts freed) while the post is open.
    void EditPost(const TPublishItem *post);
    // The post store was read again: when it holds the post being edited, what others may have
    // changed on it (its address on the blog after a publish, its comments) is taken over.
    void StoredPostReloaded(const TPublishItem &stored);
    // Content from the browser as a new post's text (NewPost first).
    void InsertContent(const QString &html);
    // True when the title holds more than blanks; otherwise warns and marks the title box.
    bool CheckTitle();
    // Saves the post into the post store (the title is not checked here).
    void SavePost();
    // "Save locally": the title checked, then SavePost; errors are shown.
    void aPublishSaveExecute();
    bool IsModified();
    // The current post (the frame's own copy); none after NewPost until the first save.
    const TPublishItem *CurrentPost() const { return m_post.get(); }
    QString CurrentGuid() const;
    QString CurrentBlogName() const { return m_blogName; }

    // The colour dialog: the chosen colour, or clNone when cancelled.
    int ChooseColor();
    void SetFontColor(int colour);
    void SetBackColor(int colour);
    void CopyText();
    void PasteText();
    void InsertHtmlInline(const QString &html);
    // A picture (the file) into the post at the caret: as the picture dialog and a drop do.
    void InsertPicture(const QString &path, int alignment, const QString &altText, int width, int height);
    void InsertVideoPlayer(const QString &address, int width, int height);
    // An audio file: its player into the post and its enclosure into the strip.
    void AddAudioFile(const QString &path);

    // The picture, link and alternate-text commands of the tool bar and the picture menu.
    void tbAddImageClick();
    void tbAddUrlClick();
    void tbFontClick();
    void AlignSelectedImage(int alignment);
    void mi_DeleteImageClick();
    void mi_RestoreOriginalSizeClick();
    void Alternatetext1Click();
    void RemoveUrl1Click();
    void aPublishHRExecute();

    // The media files of the blog's media folder ("publish/<blog>/media/").
    QStringList ListMediaFiles(const QString &mask) const;
    void BuildVideoMenu();
    void BuildAudioMenu();
    // tbFlash: the capture window; a saved video goes into the post when the user wants it now.
    void aCaptureVideoExecute();
    // A captured video file: asks "Do you want to use this video now?" unless the user turned the
    // question off, inserts its player, and keeps the question's "Show this dialog again" box.
    void UseCapturedVideo(const QString &file);
    // tbMp3: the podcast recorder; a saved podcast goes into the post with its enclosure.
    void aRecordSoundExecute();

    void SetFormattingEnabled(bool on);
    void ShowPreviewTab();

    QLineEdit *edtBlogTitle = nullptr;
    QWidget *pnlToolBarContainer = nullptr;
    QWidget *pnlBlogname = nullptr;
    QComboBox *cmbxeBlogNames = nullptr;
    QTabWidget *pcEditor = nullptr;
    QWidget *tabPreview = nullptr;
    QWidget *tabHTML = nullptr;
    TzpHTMLEdit *editor = nullptr;
    QPlainTextEdit *rawHtml = nullptr;
    QToolBar *pnlMenu = nullptr;
    QWidget *pnlEnclosure = nullptr;
    QListWidget *lvEnclosure = nullptr;
    QMenu *pmnVisualEdit = nullptr;
    QMenu *pm_Image = nullptr;
    QMenu *pmLink = nullptr;
    QMenu *pmTable = nullptr; // right click in a table: the editor's clipboard and formatting actions
    QMenu *pmnFlashMenu = nullptr;
    QMenu *pmnPodcast = nullptr;
    QMenu *pmnEnclosure = nullptr;
    TzpHtmlEditActionList *actions = nullptr;
    QAction *aPublishSave = nullptr; // "Save locally" (tbSave)
    QAction *aEditModeOff = nullptr; // "Turn editmode off" (tbEditMode)
    QAction *zpFontColor = nullptr;
    QAction *zpBackGroundColor = nullptr;
    QAction *miCopy = nullptr;
    QAction *miPaste = nullptr;
    QAction *miCut = nullptr;

    // The pictures the user picked for the post, which the save may copy.
    TPostPictures pictures;

    // Spelling of the whole post: the post's HTML goes into the hidden memo, the checker walks it
    // through the spelling dialog (markup skipped), and the changes go back into the post when
    // the check ends. The language box lists the languages of both engines and picks the engine.
    void aSpellCheckExecute();
    QAction *aSpellCheck = nullptr; // "Check spelling" (tbSpellCheck, F7)
    QWidget *pnlSpelling = nullptr; // the command and the language box, beside the tabs
    TSpellLanguageComboBox *SpellLanguageComboBox1 = nullptr;
    QPlainTextEdit *memSpellCheck = nullptr;
    std::unique_ptr<TSpellChecker> SpellChecker1;
    TSpellerDialog2 *SpellerDialog = nullptr; // made on first use

private:
    void buildControls();
    void buildToolBar();
    void buildMenus();
    void wireEditor();
    void buildSpelling();
    void spellCheckFinished();
    // The editor's picture requests: a batch of pictures read from disk, one picture, one picture
    // at a smaller size.
    void beginImageBatch();
    void endImageBatch();
    void requestImage(TzpHTMLEditBase &sender, int32_t imageId, QImage &picture);
    // The clipboard: pictures and picture files paste into the blog's pictures folder.
    bool clipboardHasPictures() const;
    bool pastePictures();
    void pasteImageTag(TzpMarkupTag &tag);
    void pcEditorChange(int index);
    void BlogChanged();
    void LoadPost(const TPublishItem *post);
    void addEnclosure(const std::shared_ptr<TRSSItemEnclosure> &enclosure, const QString &caption);
    QString mediaFolder() const;
    void fillChooser(TBlogs &blogs);
    QToolButton *button(const QString &name, const QString &hint, QAction *action);

    IPostEditorHost *m_host = nullptr;
    TqxPreferences *m_preferences = nullptr;
    // The post being edited, held by value: never a post of a store that a reload replaces. Its
    // Blog stays unset (the chooser's entry is the blog); none after NewPost until the first save.
    std::unique_ptr<TPublishItem> m_post;
    std::unique_ptr<TBlogSettings> m_loadedSettings;
    bool m_titleEdited = false;
    bool m_blogsLoaded = false;
    QString m_savedFingerprint;
    QString m_blogName;
    QString m_dataFolder;
    QList<QToolButton *> m_formatting;
    TzpSpellingSmartTagHandler *m_spelling = nullptr;
    std::vector<std::unique_ptr<std::shared_ptr<TRSSItemEnclosure>>> m_enclosureHolders;
    // While the editor asks for a batch of pictures: the post store's folder, resolved once, and
    // the wait cursor shown.
    bool m_imageBatch = false;
    QString m_batchStore;
    // The check running: the HTML given to the memo, with the dialog's changes applied as they
    // are made.
    std::unique_ptr<TTextControlSpellTarget> m_spellTarget;
    QString m_spellHtml;
    QString m_spellStartHtml;
};
