// The vocabulary builder offscreen: its reader threads over a fixture mail folder, Thunderbird
// profile, folder of saved pages and documents folder, one after the other, into a vocabulary base
// that is saved at the end; the step labels; the source boxes; the Firefox question.
#include "reader/ui/frmVocaBuilderOne.h"

#include "VocabTestSupport.h"
#include "feeds/VocaBaseAnalyser.h"
#include "platform/ui/Prompter.h"
#include "tests/support/PumpUntil.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

using vocabtest::MboxMessage;
using vocabtest::WriteFile;

// The words of the fixtures; the builder leaves out words the dictionary does not know.
std::unique_ptr<FixtureDictionary> BuilderDictionary()
{
    return std::make_unique<FixtureDictionary>(std::initializer_list<std::pair<const char *, int>>{
        {"the", 10}, {"a", 11}, {"with", 2}, {"about", 2}, {"telescope", 0}, {"galaxies", 0}, {"nebula", 0},
        {"observatory", 0}, {"volcano", 0}, {"villages", 0}, {"lighthouse", 0}, {"keeper", 0}, {"message", 0},
        {"ancient", 1}});
}

struct VocaBuilderTest : vocabtest::VocabFolder {
    std::unique_ptr<FixtureDictionary> dictionary = BuilderDictionary();
    plat::ScopedPrompter prompter;

    void SetUp() override
    {
        vocabtest::VocabFolder::SetUp();
        // The wizard folder and the other user folders lie in the test's own folder.
        m_home = std::make_unique<QByteArray>(qgetenv("XDG_DATA_HOME"));
        qputenv("XDG_DATA_HOME", Path(QStringLiteral("data")).toUtf8());
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", *m_home);
        vocabtest::VocabFolder::TearDown();
    }

    plat::VocaBuilderFolders Fixtures()
    {
        plat::VocaBuilderFolders folders;
        folders.mailFolder = Path(QStringLiteral("mail/Sent"));
        WriteFile(folders.mailFolder, MboxMessage(1, "The telescope showed distant galaxies tonight.") +
                                          MboxMessage(2, "Another telescope arrived with the morning post."));
        folders.thunderbirdProfiles = Path(QStringLiteral("thunderbird/"));
        folders.pagesFolder = Path(QStringLiteral("pages/"));
        WriteFile(folders.pagesFolder + QStringLiteral("saved.html"),
                  "<html><head><title>t</title></head><body><p>The astronomer measured the nebula carefully. "
                  "The nebula glowed above the observatory dome.</p></body></html>");
        folders.documentsFolder = Path(QStringLiteral("documents/"));
        WriteFile(folders.documentsFolder + QStringLiteral("notes/essay.txt"),
                  "The volcano erupted again. The volcano covered villages with ashes.\r\n");
        folders.firefoxProfiles = Path(QStringLiteral("firefox/"));
        return folders;
    }

    std::unique_ptr<TformVocaBuilder> MakeBuilder(TVocaBase &base, bool outlook = true, bool thunderbird = false)
    {
        auto builder = std::make_unique<TformVocaBuilder>();
        builder->Folders = Fixtures();
        builder->IsSourceInstalled = [=](const QString &name) {
            return (name == QLatin1String("outlook") && outlook) || (name == QLatin1String("thunderbird") && thunderbird);
        };
        builder->MakeAnalyser = [this](TVocaBase *b) {
            return TVocaBaseAnalyser::CreateWithDictionary(&dictionary->words, b, &dictionary->exclude);
        };
        builder->SetVocaBase(&base);
        // Not shown: painting would bring in Qt's own image threads, which the thread sanitizer
        // cannot see into; the scan needs no window on the screen.
        builder->EnableInstalledSources();
        return builder;
    }

    static bool RunScan(TformVocaBuilder &builder)
    {
        bool done = false;
        builder.OnScanDone = [&] { done = true; };
        builder.StartScan();
        return qbtest::PumpUntil([&] { return done; }, 20000);
    }

private:
    std::unique_ptr<QByteArray> m_home;
};

TEST_F(VocaBuilderTest, ScanReadsMailDocumentsAndPagesIntoTheSavedBase)
{
    auto base = StoredBase({vocabtest::Concept(QStringLiteral("ancient"), 3)});
    auto builder = MakeBuilder(*base);
    EXPECT_TRUE(builder->chkAnalyseEmailOutlook->isEnabled());
    EXPECT_FALSE(builder->chkAnalyseThunderBird->isEnabled());

    ASSERT_TRUE(RunScan(*builder));
    EXPECT_TRUE(builder->isHidden()); // hidden when the last step ended
    EXPECT_TRUE(builder->btnNext->isEnabled());
    EXPECT_EQ(builder->ThreadCounter(), 2);

    // The mail step read the sent-mail folder but not Thunderbird: "Skipped", then "Done" once the
    // documents step reported. Only the web step's "Skipped" is still there at the end.
    EXPECT_EQ(builder->lblEmailProgress->text(), QStringLiteral("Done"));
    EXPECT_EQ(builder->lblMyDocumentsProgress->text(), QStringLiteral("Done"));
    EXPECT_EQ(builder->lblWebCacheProgress->text(), QStringLiteral("Skipped"));

    // The base on disk holds words of every source and loads again.
    TVocaBase reloaded(BaseFile());
    for (const char *word : {"telescope", "nebula", "volcano", "ancient"})
        EXPECT_NE(reloaded.FindConcept(QString::fromLatin1(word)), nullptr) << word;
}

TEST_F(VocaBuilderTest, ThunderbirdSentMailIsAnalysedInBatchesOfTen)
{
    QByteArray mailbox;
    for (int i = 0; i < 25; ++i)
        mailbox += MboxMessage(i, "Message about the lighthouse keeper number " + QByteArray::number(i) + ".");
    WriteFile(Path(QStringLiteral("thunderbird/abcd.default/Mail/Local Folders/Sent")), mailbox);

    TVocaBase base(BaseFile());
    auto dict = BuilderDictionary();
    auto analyser = TVocaBaseAnalyser::CreateWithDictionary(&dict->words, &base, &dict->exclude);
    TEmailThread thread;
    thread.Thunderbird = true;
    thread.thunderbirdProfiles = Path(QStringLiteral("thunderbird/"));
    thread.analyser = analyser.get();
    QStringList reports;
    thread.OnProgress = [&](TAnalyseThread *, int step, const QString &text, int, int) {
        EXPECT_EQ(step, 0);
        reports << text.section(u')', 0, 0);
    };
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(reports, QStringList({"importing thunderbird", "Analysing thunderbird(0/25",
                                    "Analysing thunderbird(10/25", "Analysing thunderbird(20/25",
                                    "Analysing thunderbird(25/25"}));
    EXPECT_NE(base.FindConcept(QStringLiteral("lighthouse")), nullptr);
}

TEST_F(VocaBuilderTest, NothingTickedOnlyHidesTheDialog)
{
    auto base = StoredBase({});
    auto builder = MakeBuilder(*base);
    for (QCheckBox *box : {builder->chkOverallAnalyseEmail, builder->chkOverallWebcache, builder->chkOverallMyDocuments})
        box->click();
    EXPECT_FALSE(builder->chkAnalyseEmails->isChecked()); // the advanced boxes follow
    EXPECT_FALSE(builder->chkAnalyseThunderBird->isChecked());
    EXPECT_FALSE(builder->chkMyDocuments->isChecked());
    builder->show();
    builder->StartScan();
    EXPECT_FALSE(builder->isVisible());
    EXPECT_FALSE(builder->Scanning());
    EXPECT_TRUE(builder->btnNext->isEnabled());
}

TEST_F(VocaBuilderTest, LockedFirefoxCacheAsksRetryOkOrCancel)
{
    auto base = StoredBase({});
    auto builder = MakeBuilder(*base);
    builder->chkAnalyseFireFox->setEnabled(true);
    int probes = 0;
    builder->CanReadFirefoxCache = [&] { return ++probes > 99; };

    // Retry probes again; Cancel returns to the advanced panel with nothing started.
    builder->chkAnalyseFireFox->setChecked(true);
    prompter->Queue(plat::mrRetry);
    prompter->Queue(plat::mrCancel);
    builder->StartScan();
    EXPECT_EQ(probes, 2);
    EXPECT_FALSE(builder->Scanning());
    EXPECT_FALSE(builder->pnlAdvanced->isHidden());
    EXPECT_TRUE(builder->pnlBasic->isHidden());
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_TRUE(prompter->asked[0].text.startsWith(QStringLiteral("Quillbox can't read the FireFox cache\r\r")));
    EXPECT_EQ(prompter->asked[0].buttons, plat::pbOk | plat::pbCancel | plat::pbRetry);

    // OK goes on without Firefox.
    prompter->Queue(plat::mrOk);
    ASSERT_TRUE(RunScan(*builder));
    EXPECT_FALSE(builder->chkAnalyseFireFox->isChecked());
    EXPECT_EQ(probes, 3);
}

TEST_F(VocaBuilderTest, ClosingDuringAScanStopsTheThreadsFirst)
{
    auto base = StoredBase({});
    auto builder = MakeBuilder(*base);
    builder->StartScan();
    EXPECT_TRUE(builder->Scanning());
    builder.reset(); // waits for the running step; no further step starts
    SUCCEED();
}

} // namespace
