// The nesting check on its own: the stack and the rules by tag kind.
#include "htmldoc/zpHtmlEditHtmlSyntaxChecker.h"
#include "htmldoc/zpLookupLists.h"
#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

// Pushes one list tag and 120 inline tags, then pops them all, to pin down growth, the whole-stack
// answers and what popping an empty stack does.
TEST(SyntaxCheckerStack, GrowsAndAnswersOverTheWholeStack)
{
    TzpHtmlSyntaxCheckerStack stack;
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.Capacity(), 50);
    stack.PushTag(zpTagOpening, zpTag::Ul);
    for (int i = 0; i < 120; ++i)
        stack.PushTag(zpTagOpening, zpTag::B);
    // 121 entries end in room for 200, which is what doubling gives: 50, 100, 200. Growing by 50
    // at a time would have stopped at 150.
    EXPECT_EQ(stack.Capacity(), 200);
    EXPECT_EQ(stack.Count(), 121);
    // Deep below the inline tags the list still counts, as a list and as a text container.
    EXPECT_TRUE(stack.HasList());
    EXPECT_TRUE(stack.HasTextContainer());
    for (int i = 0; i < 120; ++i)
        stack.PopTag();
    // The bottom entry comes back with both its kind and its id intact after two enlargements.
    // With it gone, both answers turn false, so they follow the entries now on the stack.
    const TzpHtmlSyntaxCheckerEntry top = stack.PopTag();
    EXPECT_EQ(top.TagKind, zpTagOpening);
    EXPECT_EQ(top.TagId, zpTag::Ul);
    EXPECT_FALSE(stack.HasList());
    EXPECT_FALSE(stack.HasTextContainer());
    // Popping an empty stack raises instead of returning a default entry, and the exact message is
    // part of what is checked. ADD_FAILURE keeps the test from passing silently when nothing is
    // thrown.
    try {
        stack.PopTag();
        ADD_FAILURE() << "no exception";
    } catch (const EzpHtmlEditException &e) {
        EXPECT_EQ(e.Message, QStringLiteral("TzpHtmlSyntaxCheckerStack.PopTag: stack is empty!"));
    }
}

TEST(SyntaxCheckerStack, OnlyOpeningTagsCount)
{
    TzpHtmlSyntaxCheckerStack stack;
    // A closing p and an empty ol would count as container and list if only the id were looked at.
    // The open table and tr are of the right kind but hold no text themselves; th is the first
    // entry that does.
    stack.PushTag(zpTagClosing, zpTag::P);
    stack.PushTag(zpTagEmpty, zpTag::Ol);
    stack.PushTag(zpTagOpening, zpTag::Table);
    stack.PushTag(zpTagOpening, zpTag::Tr);
    EXPECT_FALSE(stack.HasTextContainer());
    EXPECT_FALSE(stack.HasList());
    stack.PushTag(zpTagOpening, zpTag::Th);
    EXPECT_TRUE(stack.HasTextContainer());
    EXPECT_FALSE(stack.HasList());
}

TEST(SyntaxChecker, RulesByKind)
{
    // The valid field is the answer expected from CheckTag. It does not say whether the tag was
    // pushed.
    struct Step {
        uint8_t kind;
        uint8_t id;
        bool valid;
    };
    // The steps of a case run in order on one checker, so each answer depends on what the earlier
    // steps left on the stack.
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    // In the innermost-tag case, closing p over an open span is invalid but still takes the span
    // off, so the next closing p matches and the one after it finds an empty stack.
    const Case cases[] = {
        {"inline tags need a text container",
         {{zpTagOpening, zpTag::Strong, false}, {zpTagClosing, zpTag::Strong, true}}},
        {"s and strike need nothing",
         {{zpTagOpening, zpTag::S, true}, {zpTagOpening, zpTag::Strike, true}}},
        {"a container anywhere below will do",
         {{zpTagOpening, zpTag::Td, true}, {zpTagOpening, zpTag::Table, true},
          {zpTagOpening, zpTag::Cite, true}}},
        {"li needs a list",
         {{zpTagOpening, zpTag::Div, true}, {zpTagOpening, zpTag::Li, false},
          {zpTagClosing, zpTag::Li, true}, {zpTagOpening, zpTag::Ol, true},
          {zpTagOpening, zpTag::Li, true}}},
        {"empty images and line breaks need a container and push nothing",
         {{zpTagEmpty, zpTag::Br, false}, {zpTagEmpty, zpTag::Img, false},
          {zpTagOpening, zpTag::H6, true}, {zpTagEmpty, zpTag::Br, true},
          {zpTagClosing, zpTag::H6, true}, {zpTagEmpty, zpTag::Unknown, true}}},
        {"an opening br is pushed and must be closed",
         {{zpTagOpening, zpTag::P, true}, {zpTagOpening, zpTag::Br, true},
          {zpTagClosing, zpTag::P, false}}},
        {"closing tags match the innermost open tag",
         {{zpTagClosing, zpTag::P, false}, {zpTagOpening, zpTag::P, true},
          {zpTagOpening, zpTag::Span, true}, {zpTagClosing, zpTag::P, false},
          {zpTagClosing, zpTag::P, true}, {zpTagClosing, zpTag::P, false}}},
        {"an invalid opening tag is pushed all the same",
         {{zpTagOpening, zpTag::B, false}, {zpTagClosing, zpTag::B, true}}},
        {"comments are always valid and touch nothing",
         {{zpTagOpening, zpTag::Comment, true}, {zpTagClosing, zpTag::Comment, true},
          {zpTagClosing, zpTag::P, false}}},
    };
    for (const Case &c : cases) {
        // A fresh checker for each case, so that tags left open by one case cannot serve as
        // containers in the next.
        TzpHtmlSyntaxChecker checker;
        int i = 0;
        for (const Step &step : c.steps)
            EXPECT_EQ(checker.CheckTag(step.kind, step.id), step.valid) << c.name << ", step " << i++;
    }
}
