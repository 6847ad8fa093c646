// Style-sheet text handed to the editor one declaration at a time.
#include "htmldoc/zpCssParserHtmlEdit.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the editor control: takes color and font-size, rejects other names, and
// refuses the value "bad".
class RecordingEditor : public QObject, public IzpStyleAttributeTarget
{
public:
    // Accepted calls in the order they came, each as "style|attribute|value"; a call that throws
    // leaves no entry.
    QStringList Calls;
    void SetStyleAttribute(const QString &styleName, const QString &attributeName,
                           const QString &value) override
    {
        // The name is checked before the value, so "margin: 0" fails as an unknown attribute
        // whatever its value is.
        if (attributeName != QLatin1String("color") && attributeName != QLatin1String("font-size"))
            throw EzpHtmlEditCssParserUnknownAttributeException(QStringLiteral("unknown ") +
                                                                attributeName);
        if (value == QLatin1String("bad"))
            throw EzpHtmlEditCssParserInvalidAttributeValueException(QStringLiteral("bad value"));
        Calls << styleName + u'|' + attributeName + u'|' + value;
    }
};

} // namespace

TEST(CssTextToEditor, SetsEveryDeclarationOnTheEditor)
{
    RecordingEditor editor;
    // The declarations lead and the selectors follow: color goes to p and to .note before
    // font-size goes to either.
    ApplyCssTextToEditor(
        QStringLiteral("p, .note { color: red; font-size: 12pt }\r\nh1{color:blue}"), &editor, 0);
    EXPECT_EQ(editor.Calls, QStringList({"p|color|red", ".note|color|red", "p|font-size|12pt",
                                         ".note|font-size|12pt", "h1|color|blue"}));
}

TEST(CssTextToEditor, ToleranceDecidesWhatStopsTheText)
{
    // An unknown name, a bad value and a good declaration, in this order, so each level gets
    // further: level 0 stops at margin, level 1 passes margin but stops at color, and level 2
    // skips both and sets font-size.
    const QString css = QStringLiteral("p { margin: 0; color: bad; font-size: 9pt }");
    {
        RecordingEditor editor;
        EXPECT_THROW(ApplyCssTextToEditor(css, &editor, 0), EzpHtmlEditCssParserException);
        EXPECT_TRUE(editor.Calls.isEmpty());
    }
    {
        RecordingEditor editor;
        try {
            ApplyCssTextToEditor(css, &editor, 1);
            FAIL() << "an invalid value must stop the text at level 1";
        } catch (const EzpHtmlEditCssParserException &e) {
            // Counted from 1, character 26 is the semicolon after "bad", so the message points at
            // color and not at margin, whose semicolon is character 14.
            EXPECT_EQ(e.Message,
                      QStringLiteral("Error parsing CSS file:\rbad value\rin Line 0 Column 26"));
        }
    }
    {
        RecordingEditor editor;
        ApplyCssTextToEditor(css, &editor, 2);
        EXPECT_EQ(editor.Calls, QStringList({"p|font-size|9pt"}));
    }
}

TEST(CssTextToEditor, AnOwnerThatIsNoEditorFails)
{
    // A plain QObject has no SetStyleAttribute to call. Level 2 forgives bad declarations but not
    // a wrong or null owner.
    QObject notAnEditor;
    EXPECT_THROW(ApplyCssTextToEditor(QStringLiteral("p{color:red}"), &notAnEditor, 2),
                 EzpHtmlEditCssParserException);
    EXPECT_THROW(ApplyCssTextToEditor(QStringLiteral("p{color:red}"), nullptr, 2),
                 EzpHtmlEditCssParserException);
    // Without a declaration the editor is never asked for.
    EXPECT_NO_THROW(ApplyCssTextToEditor(QStringLiteral("p{}"), &notAnEditor, 0));
}
