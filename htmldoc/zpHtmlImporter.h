#pragma once
// Rewrites HTML written elsewhere (word processors, web pages, web mail, blogs) into the subset
// that the editor's HTML parser and document model accept: well nested, body text inside
// blocks, empty img and br tags, font tags turned into styled spans, and nothing that runs
// script. One pass over the text with three stacks of open tags: it closes what it opens,
// inserts paragraphs, list and table rows where they are missing, and never reorders. It works
// on text only; broken input is repaired or dropped and nothing is raised.
#include "htmldoc/zpTagParser.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// Asked for every tag outside the importer's vocabulary: (iSender, iTag, oSupportedCustomTag).
// The answer starts false; true keeps the tag.
using TSupportedCustomTagEvent = TzpMethod<void *, const TzpMarkupTag &, bool &>;

// The names of the open block tags, in order.
class TzpHtmlContext
{
public:
    void Add(const QString &name);
    void Remove(const QString &name); // the last occurrence; nothing when absent
    bool Contains(const QString &name) const { return m_counts.value(name) > 0; }
    void Clear();
    int Count() const { return int(m_names.size()); }
    const QString &Name(int index) const { return m_names[index]; }

private:
    QStringList m_names;
    QHash<QString, int> m_counts;
};

class TzpHtmlImporter
{
public:
    TzpHtmlImporter();

    // The rewritten text. With ensureParagraph an input that opens no block still yields one
    // paragraph. Every call starts from a clean state.
    QString Import(const QString &html, bool ensureParagraph);

    TSupportedCustomTagEvent OnSupportedCustomTag;

private:
    struct StructureEntry {
        QString Name;
        bool Automatic; // a body the importer opened itself; only the end of its html closes it
    };

    void reset();
    void textStep(const QString &text);
    void tagStep(const QString &tagText);
    void handle(const QString &tagText) { tagStep(tagText); }

    void openStructure(const QString &name, TzpMarkupTag &tag);
    void closeStructure(const QString &name);
    void openBlock(const QString &name, TzpMarkupTag &tag);
    void closeBlock(const QString &name);
    void openInline(const QString &name, TzpMarkupTag &tag);
    void closeInline(const QString &name);
    void convertFont(TzpMarkupTag &tag);
    void ensureTextContainer();
    void writeAutomaticBody();

    void closeAllInline();
    void closeAllBlocks();
    void popBlock();
    void popStructure();
    void writeTag(TzpMarkupTag &tag);
    void writeClosing(const QString &name);

    bool isStructureOpen(const QString &name) const;
    bool isHeadOpen() const { return isStructureOpen(QStringLiteral("head")); }
    bool isBodyOpen() const; // an automatic body counts
    bool isCheckedLevel() const;
    bool hasTextContainer() const;
    QString innermostBlock() const;

    QString m_output;
    QStringList m_headTags; // written-through head tags
    TzpHtmlContext m_context;
    QStringList m_inlineStack;
    QStringList m_blockStack;
    std::vector<StructureEntry> m_structureStack;
    bool m_blockWritten = false;
    bool m_bodyOpenedAutomatically = false;
    bool m_skippingStyle = false;
};
