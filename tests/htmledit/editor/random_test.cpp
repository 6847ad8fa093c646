// A randomised run (fixed seed) of loads, edits and layouts over the document engine's corpus:
// it never crashes, and after every step the layout agrees with the document content.
#include "tests/htmledit/editor/TestHost.h"

#include "htmledit/zpNodes.h"
#include "tests/htmldoc/PrintQString.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>
#include <random>

namespace {

// What must hold after any step: one caret at most, element ids unique, one box per visible
// character of each line, and every line inside its block.
void ExpectConsistent(TzpHTMLEditBase &edit, const std::string &where)
{
    // What the editor writes, its own parser reads back with the syntax check on.
    const QString body = edit.GetBodyHtml();
    try {
        TzpHtmlParser parser(edit.CodeGenerator.EditingPositionComment);
        parser.TagCallbacks = edit.StyleCallbacks;
        parser.Parse(body, true);
    } catch (const Exception &e) {
        ADD_FAILURE() << where << ": " << e.Message.toStdString() << "\n" << body.toStdString();
    }
    auto content = edit.GetRootWindow()->GetChunk(true);
    int carets = 0;
    QSet<int32_t> ids;
    for (TzpChunkElement *e = content->First; e; e = e->Next) {
        carets += TzpDataChunk::IsCaret(e);
        EXPECT_FALSE(ids.contains(e->Id)) << where;
        ids.insert(e->Id);
    }
    EXPECT_LE(carets, 1) << where;
    for (TzpTextNode *line : edit.TextNodes()) {
        int visible = 0;
        for (TzpChunkElement *e = line->LineChunk->First; e; e = e->Next)
            visible += TzpDataChunk::IsNonBlankChar(e);
        if (line->Boxes.TextCount != visible) {
            // Only a line narrower than one character holds a character without a box.
            EXPECT_LE(line->Width, 16) << where;
        }
        const TzpWindow *parent = line->GetParent();
        EXPECT_GE(line->Left, 0) << where;
        EXPECT_LE(line->Top + line->Height, parent->Height) << where;
    }
}

TEST(RandomRun, EditsOverTheCorpusKeepTheLayoutConsistent)
{
    const QString root = QStringLiteral(QB_SOURCE_DIR);
    QStringList documents;
    for (const QString &folder : {root + "/tests/htmldoc/importer/data", root + "/tests/fuzz/corpus/htmldoc_parser"})
        for (const QString &name : QDir(folder).entryList({"*.html"}, QDir::Files)) {
            QFile in(folder + "/" + name);
            if (in.open(QIODevice::ReadOnly))
                documents << QString::fromUtf8(in.readAll());
        }
    ASSERT_FALSE(documents.isEmpty());
    std::mt19937 random(20261217);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const QStringList texts{"a", "word ", " ", "\u00E9\u4E2D", "x y z", "\r"};
    const uint8_t keys[] = {zpKey::Left, zpKey::Right, zpKey::Up, zpKey::Down, zpKey::Home, zpKey::End,
                            zpKey::Back, zpKey::Delete, zpKey::Return, zpKey::PageDown, zpKey::PageUp};
    for (int round = 0; round < 12; ++round) {
        EditorFixture f(200 + pick(300), 200);
        f.Edit->LoadHtml(documents[pick(int(documents.size()))], true, true);
        for (int step = 0; step < 60; ++step) {
            const std::string where = "round " + std::to_string(round) + " step " + std::to_string(step);
            const QString before = f.Edit->GetBodyHtml();
            const int action = pick(10);
            switch (action) {
            case 0:
            case 1:
                f.Edit->InsertTextAtCaret(texts[pick(int(texts.size()))]);
                break;
            case 2:
            case 3:
            case 4: {
                TShortCut shift = 0;
                if (pick(3) == 0)
                    shift |= scShift;
                if (pick(4) == 0)
                    shift |= scCtrl;
                f.Edit->KeyDown(keys[pick(int(std::size(keys)))], shift);
                break;
            }
            case 5:
                f.Edit->KeyDown("BIU"[pick(3)], scCtrl);
                break;
            case 6:
                if (pick(2))
                    f.Edit->Undo();
                else
                    f.Edit->Redo();
                break;
            case 7:
                f.Edit->MouseDown(pick(f.Host.Width), pick(f.Host.Height), pick(2) == 0, 1);
                break;
            case 8:
                f.Host.Html = pick(2) ? QStringLiteral("<p>pasted <i>text</i></p><ul><li>item</li></ul>")
                                      : QStringLiteral("<b>inline</b>");
                f.Edit->PasteFromClipboard();
                break;
            default:
                f.Edit->SetClientSize(150 + pick(400), 200);
                break;
            }
            ExpectConsistent(*f.Edit, where + " action " + std::to_string(action) + " from " + before.toStdString());
            if (::testing::Test::HasFailure())
                return;
        }
        // What was made loads again to the same body.
        const QString body = f.Body();
        f.Edit->LoadHtml(body, true, false);
        EXPECT_EQ(f.Body(), body) << "round " << round;
    }
}

} // namespace
