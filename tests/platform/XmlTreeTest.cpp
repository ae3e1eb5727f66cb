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

TEST(XmlTree, AttributesThatDifferOnlyInCaseAreOne)
{
    const auto root = ParseXmlTree(QStringLiteral("<a Id=\"1\" x=\"2\" ID=\"3\" \u00DF=\"4\" SS=\"5\"/>"));
    const QList<std::pair<QString, QString>> expected{
        {QStringLiteral("Id"), QStringLiteral("3")}, {QStringLiteral("x"), QStringLiteral("2")},
        {QStringLiteral("\u00DF"), QStringLiteral("4")}, {QStringLiteral("SS"), QStringLiteral("5")}};
    EXPECT_EQ(root->Attributes(), expected);
    EXPECT_EQ(root->Attribute(QStringLiteral("iD")), QStringLiteral("3"));
}

TEST(XmlTree, AnElementWithMoreThan256AttributesIsRefused)
{
    const auto element = [](int count) {
        // Quoted "=" and ">" are no attributes and no end of the tag.
        QString xml = QStringLiteral("<!-- <c a=1 b=2> -->\n<r q=\"=>\"");
        for (int i = 1; i < count; ++i)
            xml += QStringLiteral(" a%1='='").arg(i);
        return xml + QStringLiteral("><![CDATA[<c a=1 b=2>]]></r>");
    };
    EXPECT_EQ(ParseXmlTree(element(256))->Attributes().size(), 256);
    try {
        ParseXmlTree(element(257));
        FAIL() << "not refused";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message().toStdString(), "XML error at line 2, column 1: an element has more than 256 attributes");
    }
}

TEST(XmlTree, BadDocumentsAreRefused)
{
    for (const char *xml : {"<a>one<!-- c -->two", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "<a>&unknown;</a>", ""}) {
        SCOPED_TRACE(xml);
        EXPECT_THROW(ParseXmlTree(QString::fromUtf8(xml)), Exception);
    }
}
