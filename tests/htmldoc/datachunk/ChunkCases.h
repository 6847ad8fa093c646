#pragma once
// One row per case: the input in the chunk notation, an operation that answers a text (usually
// the dump of the chunk after it, or a description of what it found), and the expected text.
#include "tests/htmldoc/PrintQString.h"
#include "tests/htmldoc/support/ChunkText.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

struct ChunkCase {
    const char *input;
    std::function<QString(TzpDataChunk &)> op;
    const char *expected;
    int line;
};

// OP(statements) is an operation on the chunk c; it returns its text.
#define OP(...) [&](TzpDataChunk &c) -> QString { __VA_ARGS__ }
#define ROW(input, op, expected) ChunkCase{input, op, expected, __LINE__}

inline QString D(const TzpDataChunk &c) { return chunktext::Dump(c); }
inline TzpChunkElement *E(const TzpDataChunk &c, const char *notation, int occurrence = 1)
{
    return chunktext::Find(c, notation, occurrence);
}
inline QString Desc(const TzpDataChunk &c, const TzpChunkElement *e)
{
    return chunktext::Describe(c, e);
}
inline QString B(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString N(long value) { return QString::number(value); }
// The parts joined by blanks. A braced list is evaluated from left to right, so an operation in
// one part is seen by the parts after it (operands of + have no such order).
inline QString J(std::initializer_list<QString> parts)
{
    QStringList list(parts.begin(), parts.end());
    return list.join(u' ');
}

// Runs every row on a fresh chunk. An exception of the kit becomes "raises: <message>".
inline void RunCases(const std::vector<ChunkCase> &cases, const TzpHtmlTagCallbacks &callbacks = {})
{
    for (const ChunkCase &row : cases) {
        SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.input);
        auto chunk = chunktext::Parse(row.input, callbacks);
        QString got;
        try {
            got = row.op(*chunk);
        } catch (const Exception &e) {
            got = QStringLiteral("raises: ") + e.Message;
        }
        EXPECT_EQ(got, QString::fromUtf8(row.expected));
        EXPECT_NO_THROW(chunktext::Dump(*chunk)); // the links are intact after every operation
    }
}
