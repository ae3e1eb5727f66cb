#include "Exception.h"
#include "XmlTree.h"

#include <gtest/gtest.h>

using namespace korv;

TEST(XmlTree, TextSplitByCommentsCDataAndInstructionsIsJoined)
{
    const struct {
        const char *xml;
        const char *text;
    } cases[] = {
        {"<a>one<!-- c -->two</a>", "onetwo"},
        {"<a>one<![CDATA[ <two> & ]]>three</a>", "one <two> & three"},
        {"<a>one<?pi data?>two</a>", "onetwo"},
        {"<a>&lt;<!---->&amp;<![CDATA[x]]><?p?>&gt;</a>", "<&x>"},
        // Text around a child element belongs to the parent; whitespace
        // alone between children is dropped.
        {"<a>one<b>inner</b>two<!---->three</a>", "onetwothree"},
        {"<a>\n  <b>inner</b>\n  <!-- c -->\n</a>", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xml);
        const auto root = ParseXmlTree(QString::fromUtf8(c.xml));
        EXPECT_EQ(root->Text(), QString::fromUtf8(c.text));
    }
}

TEST(XmlTree, ManyPiecesMakeOneTextInEveryElement)
{
    QString xml = QStringLiteral("<a><b>");
    QString expected;
    for (int i = 0; i < 5000; ++i) {
        const QString piece = QString::number(i);
        xml += piece + (i % 2 ? QStringLiteral("<!---->") : QStringLiteral("<![CDATA[]]>"));
        expected += piece;
    }
    xml += QStringLiteral("</b>tail</a>");
    const auto root = ParseXmlTree(xml);
    EXPECT_EQ(root->Text(), QStringLiteral("tail"));
    ASSERT_EQ(root->ChildCount(), 1);
    EXPECT_EQ(root->Child(0)->Text(), expected);
}

TEST(XmlTree, BadDocumentsAreRefused)
{
    for (const char *xml : {"<a>one<!-- c -->two", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "<a>&unknown;</a>", ""}) {
        SCOPED_TRACE(xml);
        EXPECT_THROW(ParseXmlTree(QString::fromUtf8(xml)), Exception);
    }
}
