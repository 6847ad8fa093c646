// The CSS scanner: the declarations it hands over, in order, and the errors it lets through at
// each tolerance level.
#include "htmldoc/zpCssParser.h"

#include "tests/htmldoc/PrintQString.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Feeds CSS text to the scanner and checks which selector, name and value reach the callback, in
// which order, and at which position. A Recorder travels as the owner: record gets it back through
// the context, logs the position, then either stores the declaration or throws. Depending on the
// type of the exception and the tolerance level, the scanner swallows it or raises
// EzpHtmlEditCssParserException. The lists of names and values to refuse must be filled before the
// scan, because record consults them during it.
QString S(const char *s) { return QString::fromUtf8(s); }

// The owner: records every call and raises the verdicts it is told to.
class Recorder : public QObject {
public:
    QStringList calls;
    // Gets an entry even for a call that goes on to throw, so its size counts attempts, while
    // calls holds only accepted declarations.
    QStringList positions;
    QStringList unknownNames;
    QStringList invalidValues;
    QString failOn; // a property name for which the callback raises some other error
};

void record(const QString &selector, const QString &name, const QString &value,
            TzpCssParserContext &context)
{
    // The cast is unchecked: whoever passes record as the callback must also pass a Recorder as
    // the owner.
    auto *r = static_cast<Recorder *>(context.Owner);
    r->positions << QStringLiteral("%1:%2").arg(context.Line).arg(context.Column);
    if (r->unknownNames.contains(name))
        throw EzpHtmlEditCssParserUnknownAttributeException(S("unknown ") + name);
    if (r->invalidValues.contains(value))
        throw EzpHtmlEditCssParserInvalidAttributeValueException(S("invalid ") + value);
    if (name == r->failOn)
        throw std::runtime_error("other failure");
    r->calls << QStringLiteral("(%1|%2|%3)").arg(selector, name, value);
}

QStringList scan(const char *css, int level = 0)
{
    // An exception leaves scan and takes the recorded calls with it, so tests that expect one keep
    // a Recorder of their own.
    Recorder r;
    ParseCss(S(css), record, &r, uint8_t(level));
    return r.calls;
}

} // namespace

TEST(CssScanner, CallbackSequences)
{
    // A declaration goes to all selectors of a group before the next declaration is handled. STOP
    // ends the scan only as a whole selector; xSTOP is an ordinary one. A name without a colon is
    // dropped, but a colon with nothing after it reports an empty value.
    const struct {
        const char *css;
        QStringList calls;
    } cases[] = {
        {"p, h1 { color: red; font-weight: bold }",
         {"(p|color|red)", "(h1|color|red)", "(p|font-weight|bold)", "(h1|font-weight|bold)"}},
        {"p{color:red}STOP{}h1{color:blue}", {"(p|color|red)"}},
        {"p { margin }", {}},
        {"p { margin: }", {"(p|margin|)"}},
        {"  p\r\n  {\tfont-family :  Times \r\n New  Roman ;}",
         {"(p|font-family|Times New Roman)"}},
        {"p { a: 1; ; b: 2 }", {"(p|a|1)", "(p|; b|2)"}}, // a ";" in a name stays in it
        {"p { a: x { y }", {"(p|a|x { y)"}},               // "{" inside a declaration
        {"} p { a: 1 }", {"(} p|a|1)"}},                    // "}" outside a rule
        {"{ a: 1 }", {}},                                   // no selector: nothing applied
        {"p { a: 1 } h1 { b: 2; }", {"(p|a|1)", "(h1|b|2)"}},
        {"p { a: 1", {}},                                   // unterminated
        {"a ,, b { c: d }", {"(a|c|d)", "(|c|d)", "(b|c|d)"}},
        {"STOP { a: 1 }", {}},
        {"xSTOP { a: 1 } y { b: 2 }", {"(xSTOP|a|1)", "(y|b|2)"}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scan(c.css), c.calls) << c.css;
}

TEST(CssScanner, LinesAndColumns)
{
    Recorder r;
    // The position is that of the character ending the declaration: "p { a: 1;" has nine
    // characters, hence 0:9. After the CR, "  b: 2 }" gives column 8, and the ten characters of
    // the q rule lead on to 18.
    ParseCss(S("p { a: 1;\r\n  b: 2 }\nq { c: 3 }"), record, &r, 0);
    // Line counts CR only; the column counts every character but LF since the last CR.
    EXPECT_EQ(r.positions, (QStringList{"0:9", "1:8", "1:18"}));

    Recorder lf;
    ParseCss(S("p { a: 1 }\nq { b: 2 }"), record, &lf, 0);
    EXPECT_EQ(lf.positions, (QStringList{"0:10", "0:20"}));
}

TEST(CssScanner, ErrorTextAndPosition)
{
    Recorder r;
    r.unknownNames << S("colr");
    const QString css = S("p { color: red }\r\nh1 { colr: blue; margin: 0 }");
    try {
        ParseCss(css, record, &r, 0);
        FAIL() << "no error";
    } catch (const EzpHtmlEditCssParserException &e) {
        // The text of the callback's exception sits between two CRs. Lines count from 0, and "h1 {
        // colr: blue;" is 16 characters long.
        EXPECT_EQ(e.Message, S("Error parsing CSS file:\runknown colr\rin Line 1 Column 16"));
        EXPECT_EQ(e.Line, 1);
        EXPECT_EQ(e.Column, 16);
    }
    // Declarations before the error stay applied; nothing after it is.
    EXPECT_EQ(r.calls, QStringList{"(p|color|red)"});
}

TEST(CssScanner, ToleranceLevels)
{
    const char *css = "p { colr: blue; color: bad; margin: 0 }\r\nh1 { x: 1 }";
    // Level 0 stops at the unknown name, level 1 passes it and stops at the invalid value, level 2
    // passes both.
    const struct {
        int level;
        bool raises;
        const char *message;
        QStringList calls;
    } cases[] = {
        {0, true, "Error parsing CSS file:\runknown colr\rin Line 0 Column 15", {}},
        {1, true, "Error parsing CSS file:\rinvalid bad\rin Line 0 Column 27", {}},
        {2, false, "", {"(p|margin|0)", "(h1|x|1)"}},
    };
    for (const auto &c : cases) {
        Recorder r;
        r.unknownNames << S("colr");
        r.invalidValues << S("bad");
        try {
            ParseCss(S(css), record, &r, uint8_t(c.level));
            EXPECT_FALSE(c.raises) << c.level;
        } catch (const EzpHtmlEditCssParserException &e) {
            EXPECT_TRUE(c.raises) << c.level;
            EXPECT_EQ(e.Message, S(c.message));
        }
        EXPECT_EQ(r.calls, c.calls) << c.level;
    }
}

TEST(CssScanner, OtherErrorsAlwaysRaise)
{
    Recorder r;
    r.failOn = S("b");
    try {
        // A runtime_error is neither of the two tolerated types, so even level 2 raises it,
        // wrapped in the scanner's own exception.
        ParseCss(S("p, q { a: 1; b: 2 }"), record, &r, 2);
        FAIL() << "no error";
    } catch (const EzpHtmlEditCssParserException &e) {
        EXPECT_EQ(e.Message, S("Error parsing CSS file:\rother failure\rin Line 0 Column 19"));
    }
    EXPECT_EQ(r.calls, (QStringList{"(p|a|1)", "(q|a|1)"}));
}

TEST(CssScanner, IgnoredFailureGoesOnWithNextSelector)
{
    Recorder r;
    r.unknownNames << S("a");
    TzpCssParserContext context;
    context.Owner = &r;
    context.ToleranceLevel = 1;
    ApplyCssDeclaration(S("p, q"), S("a"), S("1"), record, context);
    // Two positions prove that q was still tried after p had failed.
    EXPECT_EQ(r.positions.size(), 2);
    ApplyCssDeclaration(S("p, q"), S("b"), S("1"), record, context);
    EXPECT_EQ(r.calls, (QStringList{"(p|b|1)", "(q|b|1)"}));
}
