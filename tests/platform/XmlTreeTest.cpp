/*
 * Feeds small documents to the XML reader and checks the tree it builds, the limits it sets and
 * the documents it refuses. ParseXmlTree returns the whole tree; ParseXmlTreeHandingOver passes
 * the elements at one depth to a callback while reading and leaves them out of the tree it
 * returns. Both report bad input by throwing Exception, with a message that in the checked cases
 * gives line and column.
 */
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
        // Names the failing document in the output, as the cases share the same check.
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
        // Alternates an empty comment with an empty CDATA section, so the numbers reach the reader
        // in 5000 pieces yet must join to "01234..." with nothing between them.
        xml += piece + (i % 2 ? QStringLiteral("<!---->") : QStringLiteral("<![CDATA[]]>"));
        expected += piece;
    }
    xml += QStringLiteral("</b>tail</a>");
    const auto root = ParseXmlTree(xml);
    // "tail" follows </b>, so it belongs to the outer element and must not be added to the long
    // text.
    EXPECT_EQ(root->Text(), QStringLiteral("tail"));
    ASSERT_EQ(root->ChildCount(), 1);
    EXPECT_EQ(root->Child(0)->Text(), expected);
}

TEST(XmlTree, AttributesThatDifferOnlyInCaseAreOne)
{
    // "Id" and "ID" merge into one attribute that keeps the first spelling and place but takes the
    // last value, 3. The sharp s and "SS" stay apart, so names are not compared by full
    // upper-casing, which would make them equal.
    const auto root = ParseXmlTree(QStringLiteral("<a Id=\"1\" x=\"2\" ID=\"3\" \u00DF=\"4\" SS=\"5\"/>"));
    const QList<std::pair<QString, QString>> expected{
        {QStringLiteral("Id"), QStringLiteral("3")}, {QStringLiteral("x"), QStringLiteral("2")},
        {QStringLiteral("\u00DF"), QStringLiteral("4")}, {QStringLiteral("SS"), QStringLiteral("5")}};
    EXPECT_EQ(root->Attributes(), expected);
    EXPECT_EQ(root->Attribute(QStringLiteral("iD")), QStringLiteral("3"));
}

TEST(XmlTree, AnElementWithMoreThan256AttributesIsRefused)
{
    // Builds an element with exactly `count` attributes: q, then a1 to a(count-1), so 256 gives q
    // and a1 to a255. What looks like attributes in the comment and the CDATA section must not be
    // counted.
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
    // An element left open, an entity declared in a DOCTYPE and an entity never declared are among
    // the inputs refused.
    for (const char *xml : {"<a>one<!-- c -->two", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "<a>&unknown;</a>", ""}) {
        SCOPED_TRACE(xml);
        EXPECT_THROW(ParseXmlTree(QString::fromUtf8(xml)), Exception);
    }
}

TEST(XmlTree, NamespaceDeclarationsInScopeAreBounded)
{
    // `levels` nested elements, each declaring `perLevel` prefixes named
    // `uriLength` characters long; the innermost uses the first prefix.
    const auto nested = [](int levels, int perLevel, int uriLength = 8) {
        QString xml;
        for (int level = 0; level < levels; ++level) {
            xml += QStringLiteral("<e");
            for (int k = 0; k < perLevel; ++k)
                xml += QStringLiteral(" xmlns:p%1_%2=\"%3\"").arg(level).arg(k).arg(QString(uriLength, u'u'));
            xml += u'>';
        }
        // The leaf uses the prefix declared on the outermost element, so that declaration must
        // still be in scope at the deepest level.
        xml += QStringLiteral("<p0_0:leaf p0_0:a=\"1\"/>");
        for (int level = 0; level < levels; ++level)
            xml += QStringLiteral("</e>");
        return xml;
    };
    // The limit counts declarations in scope together, not per element: 4 levels of 64 make 256
    // and pass, and one more on the leaf makes 257. The two siblings declare 400 in all but pass,
    // as no more than 200 are open at once.
    const struct {
        const char *name;
        QString xml;
        const char *error; // "" when read
    } cases[] = {
        {"256 in scope", nested(4, 64), ""},
        {"257 in scope", nested(4, 64).replace(QStringLiteral("<p0_0:leaf"), QStringLiteral("<p0_0:leaf xmlns:q=\"q\"")),
         "more than 256 namespace declarations are in scope"},
        {"63 levels of 256", nested(63, 256), "more than 256 namespace declarations are in scope"},
        // Declarations leave scope with their element.
        {"siblings of 200 each", QStringLiteral("<r>") + nested(1, 200) + nested(1, 200) + QStringLiteral("</r>"), ""},
        {"a name of 256", nested(1, 1, 256), ""},
        {"a name of 257", nested(1, 1, 257), "a namespace name is longer than 256 characters"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const auto root = ParseXmlTree(c.xml);
            // Reached only when the document was read, so a case that expects an error fails here.
            EXPECT_STREQ(c.error, "");
        } catch (const Exception &e) {
            ASSERT_STRNE(c.error, "") << e.Message().toStdString();
            // The column depends on the generated text and is left open; only the line and the end
            // of the message are fixed.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("XML error at line 1, column ")));
            EXPECT_TRUE(e.Message().endsWith(QString::fromUtf8(c.error))) << e.Message().toStdString();
        }
    }
}

// Elements handed over as they are read are those the whole tree holds,
// with their ancestors open, and leave the tree; the reader's limits hold.
TEST(XmlTree, ElementsHandedOverAreThoseOfTheTreeAndLeaveIt)
{
    const QString xml = QStringLiteral("<r><s><a n=\"1\">one<b>x</b></a>\n<!-- c --><a>&lt;two&gt;</a></s><t>kept</t></r>");
    const auto whole = ParseXmlTree(xml);
    QStringList taken;
    // Depth counts the root as 1, so 3 selects the <a> elements: r is 1, s is 2. The open
    // ancestors are then r and s, with the parent last.
    const auto left = ParseXmlTreeHandingOver(xml, 3, [&](const std::vector<TXmlNode *> &open, const TXmlNode &element) {
        EXPECT_EQ(open.size(), 2u);
        EXPECT_EQ(open.back()->Name(), QStringLiteral("s"));
        // Kept as text during the call, since the element will not be in the returned tree.
        taken << element.OuterXml();
    });
    const TXmlNode *s = whole->Child(0);
    EXPECT_EQ(taken, QStringList({s->Child(0)->OuterXml(), s->Child(1)->OuterXml()}));
    // The line break between the two elements was text of <s> and stays there; the comment leaves
    // no trace.
    EXPECT_EQ(left->OuterXml(), QStringLiteral("<r><s>\n</s><t>kept</t></r>"));

    QStringList before;
    const auto takeName = [&](const std::vector<TXmlNode *> &, const TXmlNode &element) { before << element.Name(); };
    EXPECT_THROW(ParseXmlTreeHandingOver(QStringLiteral("<r><a/><b/><c>"), 2, takeName), Exception);
    // <c> is never closed, so the parse throws, but a and b had already been handed over. A
    // callback must expect that the document may still fail after it was called.
    EXPECT_EQ(before, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // The last argument limits the nesting to 3, and <c> is at depth 4.
    EXPECT_THROW(ParseXmlTreeHandingOver(QStringLiteral("<r><a><b><c/></b></a></r>"), 2, takeName, 3), Exception);
    EXPECT_THROW(ParseXmlTreeHandingOver(QStringLiteral("<!DOCTYPE r><r><a/></r>"), 2, takeName), Exception);
}
