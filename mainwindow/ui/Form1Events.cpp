// The main form's answers to what other programs and its parts hand over: addresses, page texts,
// deleted sources and category names.
#include "mainwindow/ui/Form1.h"

#include "core/model/qxCategoryCollection.h"
#include "core/qxPreferences.h"
#include "core/store/clsSQLite.h"
#include "feeds/LoadDictionary.h"
#include "feeds/VocaBaseAnalyser.h"
#include "mainwindow/StartUp.h"
#include "mainwindow/ui/aboutdlg.h"
#include "mainwindow/ui/formBlogTree.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"

#include <QTimer>
#include <QtDebug>

#include <exception>

qintptr TForm1::WMCopyData(quint32 kind, const QString &text)
{
    // The answer is 1 whatever opening the address does.
    const qintptr result = 1;
    const qsizetype zero = text.indexOf(QChar(0));
    const QString address = zero < 0 ? text : text.left(zero);
    const auto open = [this, address, kind] {
        try {
            OpenStartAddress(address, static_cast<quint8>(kind & 0xFF));
        } catch (const std::exception &e) {
            qWarning("Quillbox: opening a handed-over address failed: %s", e.what());
        }
    };
    // A feed is offered in the modal add-subscription dialog: the sender has its answer first
    // rather than waiting for the user.
    if (static_cast<quint8>(kind & 0xFF) == plat::StartKindFeed)
        QTimer::singleShot(0, this, open);
    else
        open();
    return result;
}

void TForm1::OpenStartAddress(const QString &text, quint8 kind)
{
    switch (kind) {
    case plat::StartKindPage:
        // A page opens in a tab of its own, in front.
        qInfo("Quillbox: start address (kind %d): %s", int(kind), qUtf8Printable(text));
        mainBrowser->brwsrMessage->AddTab(text, false);
        break;
    case plat::StartKindFeed: {
        // A feed link that still carries its scheme ("feed://host/x") names an http(s) address.
        const QString address = plat::FeedLinkToAddress(text);
        qInfo("Quillbox: start address (kind %d): %s", int(kind), qUtf8Printable(address));
        // The window shows first: the dialog belongs to it.
        if (isHidden())
            Show1Click();
        mainBrowser->AddSubscription(address, QString());
        return;
    }
    default:
        return;
    }
    if (isHidden())
        Show1Click();
}

void TForm1::AnalysePageText(const QString &text, int value)
{
    if (text.isEmpty())
        return;
    if (!FAnalyser) {
        FAnalyser = new TVocaBaseAnalyserThread(FDictionary ? &FDictionary->words : nullptr,
                                                FDictionary ? &FDictionary->excludeWords : nullptr);
        FAnalyser->FreeOnTerminate = false;
        FAnalyser->OnConcept = [this](TVocaBaseAnalyserThread *thread, const TConcept &item, int weight) {
            ConceptAnalysed(thread, item, weight);
        };
    }
    FAnalyser->readSpeedNormal = FPreferences->GetReadSpeedNormal();
    FAnalyser->weightBase = FPreferences->GetBrowseScoreWeight();
    if (!FAnalyser->QueueText(text, value)) {
        // The thread found its queue empty and ended: a new one takes the text.
        FAnalyser->WaitFor();
        delete FAnalyser;
        FAnalyser = nullptr;
        AnalysePageText(text, value);
        return;
    }
    if (!FAnalyser->Started())
        FAnalyser->Start();
}

void TForm1::ShowItemsFinished()
{
    // The browser frame shows its default page in the first tab once it is here.
}

void TForm1::SourceDeleted(int32_t sourceId)
{
    // The article list strikes out the source's rows once it is here.
    Q_UNUSED(sourceId);
}

int32_t TForm1::FavoriteCategoryNeeded(const QString &path, int32_t &categoryId)
{
    // A name that finds and makes no category answers 0, the Subscriptions top, never an id that
    // was not set.
    categoryId = 0;
    if (!FStore)
        return categoryId;
    if (FStore->categories.Count() == 0)
        FStore->LoadCategories();
    if (TqxCategory *category = FStore->categories.FindByName(path))
        return categoryId = category->categoryID;
    frmBlogTree1->EnsureCategoryPath(path, categoryId);
    return categoryId;
}

TBlogTreeNode *TForm1::FavoriteFolderAdded(TBlogTreeNode *parent, const QString &name)
{
    return frmBlogTree1->AddFavoritesFolder(parent, name);
}

TBlogTreeNode *TForm1::FindCategoryNode(int32_t categoryId) const
{
    return frmBlogTree1->FindCategoryNode(categoryId);
}

TBlogTreeNode *TForm1::FindSourceNode(int32_t sourceId) const
{
    return frmBlogTree1->FindSourceNode(sourceId);
}

void TForm1::aAboutExecute()
{
    Tabout about(this);
    about.SetTitle(QStringLiteral("About Quillbox"));
    about.SetAppName(QStringLiteral("Quillbox"));
    about.SetCompany(QStringLiteral("orlith"));
    about.SetTagline(QStringLiteral("Read, learn, write and share: a reading workbench for one person."));
    about.AddLine(QStringLiteral("Quillbox brings your feeds, web pages and mail into one place, learns "
                                 "what interests you and scores what you read by it."));
    about.AddLine(QString());
    about.AddLine(QStringLiteral("Built with Qt, SQLite, libxml2, libxslt, libcurl, GMime and PCRE2."));
    about.AddLine(QStringLiteral("Pictures from the Adwaita icon theme; fonts: Liberation."));
    about.AddLine(QStringLiteral("Word classes from WordNet; hyphenation patterns from the hyphen project."));
    about.exec();
}
