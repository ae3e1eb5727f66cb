/*
 * Exercises the saving of objects to XML and their loading back through Qt properties, the XML
 * document beneath that, and the CRC of a file. SaveToNode turns an object into an element under a
 * given parent, with plain values as attributes and nested objects as child elements; LoadFromNode
 * reads such an element into an existing object. Small helpers wrap both steps for whole texts.
 * Expected output is spelled out in full where order, number format and escaping must stay stable,
 * and two tests run under a decimal comma to show that the text does not depend on the locale.
 */
#include "Exception.h"
#include "FileCRC32.h"
#include "QStringPrinter.h"
#include "TestEnvironment.h"
#include "XObjects.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QThread>

#include <gtest/gtest.h>

#include <clocale>
#include <iostream>
#include <limits>
#include <string>

namespace korv {

// Declared ahead because the two types need each other: the list names the category as its item
// type, and the category holds a list by value.
class TkxTestCategory;

class TkxTestCategoryList : public TXObjectList<TkxTestCategory> {
    Q_OBJECT
};

// Shaped like the product category: nested list first, then values of the
// kinds the cached models hold.
class TkxTestCategory : public TXObject {
    Q_OBJECT
    Q_PROPERTY(TkxTestCategoryList *Categories READ Categories CONSTANT)
    Q_PROPERTY(QString Category MEMBER Category)
    Q_PROPERTY(int CategoryId MEMBER CategoryId)
    Q_PROPERTY(double CreateDate MEMBER CreateDate)
    Q_PROPERTY(QString FlattenedName MEMBER FlattenedName)
    Q_PROPERTY(bool HasNonUniversalProducts MEMBER HasNonUniversalProducts)
    Q_PROPERTY(bool HasProducts MEMBER HasProducts)
    Q_PROPERTY(int ParentCategoryId MEMBER ParentCategoryId)
    Q_PROPERTY(double UpdateDate MEMBER UpdateDate)

public:
    // The list is a member, so the pointer is never null and lives as long as the category. There
    // is no setter; loading fills the list in place.
    TkxTestCategoryList *Categories() { return &m_categories; }
    const TkxTestCategoryList *Categories() const { return &m_categories; }

    QString Category;
    int CategoryId = 0;
    double CreateDate = 0;
    QString FlattenedName;
    bool HasNonUniversalProducts = false;
    bool HasProducts = false;
    int ParentCategoryId = 0;
    double UpdateDate = 0;

private:
    TkxTestCategoryList m_categories;
};

// Holds a single nested object rather than a list, so saving and loading must also descend through
// a plain object property.
class TkxTestStructure : public TXObject {
    Q_OBJECT
    Q_PROPERTY(TkxTestCategory *Root READ Root CONSTANT)
    Q_PROPERTY(QObject *Other READ Other CONSTANT) // not a TXObject: skipped
public:
    TkxTestCategory *Root() { return &m_root; }
    QObject *Other() { return &m_other; }

private:
    TkxTestCategory m_root;
    QObject m_other;
};

// One property of each other kind, named so that case-insensitive order
// differs from plain character order.
class TxKinds : public TXObject {
    Q_OBJECT
public:
    // The values run from 0 to 2, which makes 3 the first number that a load has to refuse.
    enum Color { Red, Green, Blue };
    Q_ENUM(Color)
    enum Option { Fast = 1, Safe = 2, Quiet = 4 };
    // The options are separate bits, so a set such as Fast and Quiet (1 + 4) can be written as a
    // list of names.
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)

private:
    Q_PROPERTY(qint64 big MEMBER big)
    Q_PROPERTY(uchar Byte MEMBER Byte)
    Q_PROPERTY(Color color MEMBER color)
    Q_PROPERTY(double Float MEMBER Float)
    Q_PROPERTY(QChar Letter MEMBER Letter)
    Q_PROPERTY(Options options READ GetOptions WRITE SetOptions)
    Q_PROPERTY(int ReadOnly READ ReadOnly)
    Q_PROPERTY(short Small MEMBER Small)
    Q_PROPERTY(uint Unsigned MEMBER Unsigned)
    Q_PROPERTY(QStringList Skipped MEMBER Skipped)

public:
    int ReadOnly() const { return readOnly; }
    Options GetOptions() const { return options; }
    void SetOptions(Options value) { options = value; }

    qint64 big = 0;
    uchar Byte = 0;
    Color color = Red;
    double Float = 0;
    QChar Letter;
    Options options;
    int readOnly = 0;
    short Small = 0;
    uint Unsigned = 0;
    QStringList Skipped;
};

// Without these operators, Fast | Quiet would be a plain int, which does not convert implicitly to
// Options.
Q_DECLARE_OPERATORS_FOR_FLAGS(TxKinds::Options)

class TxEmpty : public TXObject {
    Q_OBJECT
};

} // namespace korv

using namespace korv;

namespace {

// The object becomes a child of the root element, not the root itself. A failed save is recorded
// as a test failure, but the text is still returned.
QByteArray SaveXml(TXObject &object, const QString &rootName = QStringLiteral("Root"))
{
    TXmlDocument document;
    TXmlElement *element = nullptr;
    EXPECT_TRUE(object.SaveToNode(document.CreateRoot(rootName), element));
    return document.ToXml();
}

// Loads the first child of the root element of an XML text.
bool LoadXml(TXObject &object, const QByteArray &xml)
{
    TXmlDocument document;
    document.LoadXml(xml);
    // The child's tag is not matched against the class: several tests load a TxKinds from an
    // element called x.
    return object.LoadFromNode(document.Root()->FirstChild());
}

QByteArray Declared(const char *body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + body;
}

// Runs the test body under a locale that writes "," as decimal separator,
// for Qt and, where the system has one, for the C library too.
class CommaLocale {
public:
    CommaLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // A null name only queries the locale. The returned text may be overwritten by a later
        // setlocale call, so it is copied into a string before the loop below tries names.
        m_saved = std::setlocale(LC_ALL, nullptr);
        // The first name that the system accepts wins. If none is accepted, the C library keeps
        // its locale and HasCLocale reports false, so callers can skip what depends on it.
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
            if (std::setlocale(LC_ALL, name)) {
                m_cLocale = true;
                break;
            }
        }
    }
    ~CommaLocale()
    {
        // The C library gets back its saved locale, while Qt's default is set to the C locale
        // whatever it was before.
        std::setlocale(LC_ALL, m_saved.c_str());
        QLocale::setDefault(QLocale::c());
    }
    bool HasCLocale() const { return m_cLocale; }

private:
    std::string m_saved;
    bool m_cLocale = false;
};

void Fill(TkxTestCategory &category, int id, const QString &name)
{
    category.CategoryId = id;
    category.Category = name;
    category.FlattenedName = QStringLiteral("Audio > ") + name;
    // 39448.5 has a short exact text, while the third added below has none and must be cut to
    // fifteen significant digits: 39448.3333333333.
    category.CreateDate = 39448.5;
    category.UpdateDate = 39448.0 + 1.0 / 3;
    category.HasProducts = true;
    category.ParentCategoryId = -1;
}

} // namespace

TEST(XObjects, ProductCategoryLayoutIsExact)
{
    TkxTestCategory category;
    Fill(category, 7, QStringLiteral("Amps & \"Subs\""));
    Fill(*category.Categories()->Add(), 8, QStringLiteral("Mono"));
    const QByteArray xml = SaveXml(category, QStringLiteral("ProductStructure2"));
    // Element names are the class names without the leading T. Attributes follow in name order,
    // true is written as -1 and false as 0, and a nested list carries the name of its property so
    // that loading can tell where it belongs.
    const QByteArray expected = Declared(
        "<ProductStructure2>"
        "<kxTestCategory Category=\"Amps &amp; &quot;Subs&quot;\" CategoryId=\"7\" CreateDate=\"39448.5\""
        " FlattenedName=\"Audio &gt; Amps &amp; &quot;Subs&quot;\" HasNonUniversalProducts=\"0\" HasProducts=\"-1\""
        " ParentCategoryId=\"-1\" UpdateDate=\"39448.3333333333\">"
        "<kxTestCategoryList Name=\"Categories\">"
        "<kxTestCategory Category=\"Mono\" CategoryId=\"8\" CreateDate=\"39448.5\" FlattenedName=\"Audio &gt; Mono\""
        " HasNonUniversalProducts=\"0\" HasProducts=\"-1\" ParentCategoryId=\"-1\" UpdateDate=\"39448.3333333333\"/>"
        "</kxTestCategoryList>"
        "</kxTestCategory>"
        "</ProductStructure2>");
    EXPECT_EQ(QString::fromUtf8(xml), QString::fromUtf8(expected));
}

TEST(XObjects, RoundTripThroughAFileUnderACommaLocale)
{
    CommaLocale locale;
    if (!locale.HasCLocale())
        std::cout << "[ NOTE     ] no German C locale on this system; Qt's locale only\n";
    // Proves that the comma is really in force; otherwise the checks for "0.5" further down would
    // pass without testing anything.
    EXPECT_EQ(QLocale().toString(0.5), QStringLiteral("0,5"));
    if (locale.HasCLocale()) {
        EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    }

    TkxTestStructure structure;
    Fill(*structure.Root(), 1, QStringLiteral("Root"));
    TkxTestCategory *amps = structure.Root()->Categories()->Add();
    // Covers characters that need escaping in an attribute. A conforming reader turns a raw line
    // break or tab there into a space, so getting the same string back also shows that both were
    // written as references.
    Fill(*amps, 2, QString::fromUtf8("Amps \"Über\" <1>\n\ttab"));
    amps->HasProducts = false;
    amps->HasNonUniversalProducts = true;
    // These two values take both number forms: plain decimals for 0.5 and an exponent for
    // -1.25e-7.
    amps->CreateDate = 0.5;
    amps->UpdateDate = -1.25e-7;
    Fill(*amps->Categories()->Add(), 3, QStringLiteral("Mono"));
    // The null string has to survive as well; it compares equal to an empty one when read back.
    Fill(*structure.Root()->Categories()->Add(), 4, QString());

    TXmlDocument document;
    TXmlElement *element = nullptr;
    ASSERT_TRUE(structure.SaveToNode(document.CreateRoot(QStringLiteral("ProductStructure2")), element));
    const QString fileName = QDir(test::Folders().data).filePath(QStringLiteral("Structure/ProductStructure2.xml"));
    document.SaveToFile(fileName);
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    EXPECT_TRUE(xml.contains("CreateDate=\"0.5\""));
    EXPECT_TRUE(xml.contains("UpdateDate=\"-1.25E-7\""));
    EXPECT_FALSE(xml.contains("0,5"));

    TXmlDocument loaded;
    loaded.LoadFromFile(fileName);
    EXPECT_EQ(loaded.Root()->Name(), QStringLiteral("ProductStructure2"));
    TkxTestStructure copy;
    ASSERT_TRUE(copy.LoadFromNode(loaded.Root()->FirstChild()));
    ASSERT_EQ(copy.Root()->Categories()->GetCount(), 2);
    // Items keep their saved order, so index 0 is the category with id 2 and index 1 the one with
    // the empty name.
    const TkxTestCategory *amps2 = copy.Root()->Categories()->Items(0);
    EXPECT_EQ(amps2->Category, amps->Category);
    EXPECT_EQ(amps2->CategoryId, 2);
    EXPECT_EQ(amps2->CreateDate, 0.5);
    EXPECT_EQ(amps2->UpdateDate, -1.25e-7);
    EXPECT_FALSE(amps2->HasProducts);
    EXPECT_TRUE(amps2->HasNonUniversalProducts);
    EXPECT_EQ(amps2->ParentCategoryId, -1);
    ASSERT_EQ(amps2->Categories()->GetCount(), 1);
    EXPECT_EQ(amps2->Categories()->Items(0)->Category, QStringLiteral("Mono"));
    EXPECT_EQ(copy.Root()->Categories()->Items(1)->Category, QString());
    EXPECT_EQ(copy.Root()->Categories()->Items(1)->Categories()->GetCount(), 0);
    // Fifteen significant digits are kept.
    EXPECT_NEAR(copy.Root()->UpdateDate, structure.Root()->UpdateDate, 1e-9);

    // Saving the loaded copy gives the same bytes, so the stored CRC holds.
    TXmlDocument again;
    ASSERT_TRUE(copy.SaveToNode(again.CreateRoot(QStringLiteral("ProductStructure2")), element));
    EXPECT_EQ(again.ToXml(), xml);
}

TEST(XObjects, OtherKindsInCaseInsensitiveOrder)
{
    TxKinds kinds;
    // Values are taken from the edges of their types. 4000000000 is above the largest int, so a
    // detour through int would change it, and the smallest qint64 has more digits than a double
    // can keep.
    kinds.big = std::numeric_limits<qint64>::min();
    kinds.Byte = 255;
    kinds.color = TxKinds::Blue;
    kinds.Float = 1e20;
    kinds.Letter = QChar(u'\u20AC');
    kinds.options = TxKinds::Fast | TxKinds::Quiet;
    kinds.readOnly = 9;
    kinds.Small = -300;
    kinds.Unsigned = 4000000000u;
    kinds.Skipped = QStringList{QStringLiteral("x")};
    const QByteArray xml = SaveXml(kinds);
    // An enum is written as its number (Blue is 2), flags as names joined by commas, and a QChar
    // as its code, 0x20AC being 8364. The string list has no text form here and is left out.
    EXPECT_EQ(QString::fromUtf8(xml),
              QString::fromUtf8(Declared("<Root><xKinds big=\"-9223372036854775808\" Byte=\"255\" color=\"2\" Float=\"1E20\""
                                         " Letter=\"8364\" options=\"Fast,Quiet\" ReadOnly=\"9\" Small=\"-300\""
                                         " Unsigned=\"4000000000\"/></Root>")));

    TxKinds copy;
    ASSERT_TRUE(LoadXml(copy, xml));
    EXPECT_EQ(copy.big, kinds.big);
    EXPECT_EQ(copy.Byte, 255);
    EXPECT_EQ(copy.color, TxKinds::Blue);
    EXPECT_EQ(copy.Float, 1e20);
    EXPECT_EQ(copy.Letter, kinds.Letter);
    EXPECT_EQ(copy.options, kinds.options);
    EXPECT_EQ(copy.readOnly, 0); // read-only properties are written, never read
    EXPECT_EQ(copy.Small, -300);
    EXPECT_EQ(copy.Unsigned, 4000000000u);
    EXPECT_TRUE(copy.Skipped.isEmpty());
}

TEST(XObjects, FloatText)
{
    struct Case {
        double value;
        const char *text;
    };
    // At most fifteen significant digits are kept and trailing zeros dropped. 0.00001 is still
    // plain, while 0.000001 turns into 1E-6; fifteen integer digits stay plain, while sixteen turn
    // into 1.23456789012346E15. The sum 0.1 + 0.2 is slightly above 0.3 as a double and rounds to
    // "0.3".
    const Case cases[] = {
        {0, "0"},
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {39448.5, "39448.5"},
        {1.0 / 3, "0.333333333333333"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {1.5e-7, "1.5E-7"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e20, "1E20"},
        {0.1 + 0.2, "0.3"},
    };
    CommaLocale locale;
    for (const Case &c : cases) {
        TxKinds kinds;
        kinds.Float = c.value;
        TXmlDocument document;
        TXmlElement *element = nullptr;
        ASSERT_TRUE(kinds.SaveToNode(document.CreateRoot(QStringLiteral("Root")), element));
        EXPECT_EQ(element->Attribute(QStringLiteral("Float")), QString::fromLatin1(c.text)) << c.value;
        TxKinds copy;
        ASSERT_TRUE(copy.LoadFromNode(element));
        EXPECT_EQ(copy.Float, QString::fromLatin1(c.text).toDouble()) << c.text;
    }
}

TEST(XObjects, ReadingValues)
{
    struct Case {
        const char *attributes;
        bool hasProducts;
        int categoryId;
        double createDate;
    };
    // Booleans: any non-zero number is true; numbers are truncated toward
    // zero; an absent attribute leaves the value alone.
    const Case cases[] = {
        {"HasProducts=\"-1\"", true, 5, 1.5},
        {"HasProducts=\"1\"", true, 5, 1.5},
        {"HasProducts=\"0\" CategoryId=\"12.9\"", false, 12, 1.5},
        {"HasProducts=\"-0.5\" CategoryId=\"-12.9\"", false, -12, 1.5},
        {"CreateDate=\" 2.5E1 \"", true, 5, 25},
        {"", true, 5, 1.5},
    };
    for (const Case &c : cases) {
        TkxTestCategory category;
        // Starting values differ from the defaults, so an attribute that was skipped can be told
        // from one that was read as zero.
        category.HasProducts = true;
        category.CategoryId = 5;
        category.CreateDate = 1.5;
        // Truncation comes before the test for non-zero, so HasProducts="-0.5" becomes 0 and reads
        // as false. Blanks around a number are accepted: " 2.5E1 " gives 25.
        ASSERT_TRUE(LoadXml(category, QByteArray("<Root><kxTestCategory ") + c.attributes + "/></Root>"))
            << c.attributes;
        EXPECT_EQ(category.HasProducts, c.hasProducts) << c.attributes;
        EXPECT_EQ(category.CategoryId, c.categoryId) << c.attributes;
        EXPECT_EQ(category.CreateDate, c.createDate) << c.attributes;
    }
}

TEST(XObjects, ConversionAndRangeErrors)
{
    struct Case {
        const char *attributes;
        const char *message;
    };
    // The first two are one past either end of int. The others are not numbers at all, and a
    // decimal comma counts as such whatever the field's type; the message quotes the text as it
    // was given.
    const Case cases[] = {
        {"CategoryId=\"2147483648\"", "Range check error"},
        {"CategoryId=\"-2147483649\"", "Range check error"},
        {"HasProducts=\"yes\"", "'yes' is not a valid floating point value"},
        {"CategoryId=\"1,5\"", "'1,5' is not a valid floating point value"},
        {"CreateDate=\"0,5\"", "'0,5' is not a valid floating point value"},
    };
    for (const Case &c : cases) {
        TkxTestCategory category;
        // A try block instead of EXPECT_THROW, since the message is compared as well as the type.
        try {
            LoadXml(category, QByteArray("<Root><kxTestCategory ") + c.attributes + "/></Root>");
            ADD_FAILURE() << "no error for " << c.attributes;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
    }

    // Each number is the nearest one outside its type's range, such as 256 for a byte and 32768
    // for a short. An off-by-one in a limit would let one of them through.
    const char *kinds[] = {
        "Byte=\"256\"", "Byte=\"-1\"", "Small=\"32768\"", "Unsigned=\"-1\"", "Unsigned=\"4294967296\"",
        "color=\"3\"", "big=\"9223372036854775808\"", "Letter=\"65536\"",
    };
    for (const char *attributes : kinds) {
        TxKinds object;
        try {
            LoadXml(object, QByteArray("<Root><x ") + attributes + "/></Root>");
            ADD_FAILURE() << "no error for " << attributes;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Range check error")) << attributes;
        }
    }
    TxKinds object;
    // One unknown name spoils the whole set, even though Fast is valid.
    EXPECT_THROW(LoadXml(object, "<Root><x options=\"Fast,Slow\"/></Root>"), Exception);
    // The entire text has to be a number; leading digits are not enough.
    EXPECT_THROW(LoadXml(object, "<Root><x big=\"12abc\"/></Root>"), Exception);

    // Properties before the failing one keep their new values.
    TkxTestCategory category;
    EXPECT_THROW(LoadXml(category, "<Root><kxTestCategory Category=\"New\" CategoryId=\"x\"/></Root>"), Exception);
    EXPECT_EQ(category.Category, QStringLiteral("New"));
}

TEST(XObjects, EmptyObjectsWriteNoElement)
{
    TkxTestCategoryList list;
    TXmlDocument document;
    TXmlElement dummy(QStringLiteral("dummy"));
    // Points at a real element first, so the null found afterwards shows that SaveToNode sets it
    // rather than leaving it alone.
    TXmlElement *element = &dummy;
    ASSERT_TRUE(list.SaveToNode(document.CreateRoot(QStringLiteral("Root")), element));
    EXPECT_EQ(element, nullptr);
    EXPECT_EQ(document.Root()->ChildCount(), 0);

    // The objectName property inherited from QObject does not lead to an element either.
    TxEmpty empty;
    ASSERT_TRUE(empty.SaveToNode(document.Root(), element));
    EXPECT_EQ(element, nullptr);

    // The owner of an empty list writes its own element but no child for it.
    TkxTestStructure structure;
    const QByteArray xml = SaveXml(structure);
    EXPECT_TRUE(xml.contains("<Root><kxTestStructure><kxTestCategory "));
    EXPECT_FALSE(xml.contains("kxTestCategoryList"));
    TkxTestStructure copy;
    ASSERT_TRUE(LoadXml(copy, xml));
    EXPECT_EQ(copy.Root()->Categories()->GetCount(), 0);
}

TEST(XObjects, ListLoadingReplacesItems)
{
    TkxTestCategoryList list;
    list.Add()->Category = QStringLiteral("old");
    // The child elements' names are not checked.
    ASSERT_TRUE(LoadXml(list, "<Root><kxTestCategoryList><a Category=\"one\"/><b Category=\"two\"/>"
                              "</kxTestCategoryList></Root>"));
    // Two items and not three, so the one added before loading is gone. The list element also
    // loads without a Name attribute.
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Items(0)->Category, QStringLiteral("one"));
    EXPECT_EQ(list.Items(1)->Category, QStringLiteral("two"));
}

TEST(XObjects, MalformedFileIsAnErrorBeforeAnythingLoads)
{
    const QString fileName = QDir(test::Folders().data).filePath(QStringLiteral("broken.xml"));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Declared("<ProductStructure2><kxTestCategory Category=\"x\"></ProductStructure2>"));
    file.close();

    TXmlDocument document;
    // This root must outlive the failed load, which shows that a new tree replaces the old one
    // only once parsing has succeeded.
    document.CreateRoot(QStringLiteral("Kept"));
    try {
        document.LoadFromFile(fileName);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("broken.xml"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("line 2"))) << e.what();
    }
    EXPECT_EQ(document.Root()->Name(), QStringLiteral("Kept"));
    EXPECT_THROW(document.LoadFromFile(fileName + QStringLiteral(".missing")), Exception);
    EXPECT_THROW(document.LoadXml(""), Exception);
}

TEST(XmlDocument, NestingBeyondTheLimitIsRefusedAndNothingRecurses)
{
    // nested(2) gives <a><a></a></a>, so the argument equals the depth of the innermost element.
    const auto nested = [](int levels) {
        return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels);
    };
    TXmlDocument document;
    document.CreateRoot(QStringLiteral("Kept"));
    // The first depth would exhaust the stack of a recursive parser; the second is the smallest
    // that must be refused, 257.
    for (const int levels : {300000, TXmlDocument::MaxDepth + 1}) {
        try {
            document.LoadXml(nested(levels));
            ADD_FAILURE() << "no error at " << levels;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("nested deeper than 256 levels"))) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("line 1"))) << e.what();
        }
        EXPECT_EQ(document.Root()->Name(), QStringLiteral("Kept"));
    }
    // Exactly the limit still loads. The innermost element has no children and is written as <a/>,
    // which leaves 255 pairs of tags around it.
    document.LoadXml(nested(TXmlDocument::MaxDepth));
    EXPECT_EQ(document.ToXml(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                  + QByteArray("<a>").repeated(TXmlDocument::MaxDepth - 1) + "<a/>"
                  + QByteArray("</a>").repeated(TXmlDocument::MaxDepth - 1));

    // A tree that code builds deeper writes and frees without recursion, on
    // a stack that a recursion through 20,000 levels would overflow.
    QThread *thread = QThread::create([] {
        TXmlDocument deep;
        TXmlElement *element = deep.CreateRoot(QStringLiteral("a"));
        // Depth is limited when text is parsed, not when code adds children, so this goes far past
        // MaxDepth.
        for (int i = 0; i < 20000; ++i)
            element = element->AddChild(QStringLiteral("a"));
        element->SetAttribute(QStringLiteral("leaf"), QStringLiteral("1"));
        const QByteArray xml = deep.ToXml();
        EXPECT_TRUE(xml.contains("<a><a leaf=\"1\"/></a></a>"));
        // There are 20,001 elements counting the root, but the leaf closes itself, which leaves
        // 20,000 end tags.
        EXPECT_EQ(xml.count("</a>"), 20000);
        // Replacing the root frees the deep tree at this point, while still on the small stack.
        deep.CreateRoot(QStringLiteral("Small"));
    });
    // Has to be set before start to take effect. 262,144 bytes over 20,000 levels leave about 13
    // bytes a level, too little for even one stack frame each.
    thread->setStackSize(256 * 1024);
    thread->start();
    // The wait is bounded so that a hang shows up as a failure. The thread must have finished
    // before it is deleted, as destroying a running QThread aborts the program.
    EXPECT_TRUE(thread->wait(60000));
    delete thread;
}

TEST(XObjects, TextThatXmlCannotHoldIsAnErrorOnSave)
{
    TkxTestCategory category;
    category.Category = QStringLiteral("bell\x07");
    TXmlDocument document;
    TXmlElement *element = nullptr;
    // Saving into the tree accepts the text. XML 1.0 has no way to write U+0007, not even as a
    // reference, so the error comes when the tree is turned into bytes.
    ASSERT_TRUE(category.SaveToNode(document.CreateRoot(QStringLiteral("Root")), element));
    EXPECT_THROW(document.ToXml(), Exception);
}

TEST(FileCRC32, StandardCrcOfTheWholeFile)
{
    const QDir folder(test::Folders().data);
    struct Case {
        QByteArray contents;
        quint32 crc;
    };
    // An empty file gives 0. The last entry is 3 MiB long, so a result computed over a single
    // buffer would differ.
    const Case cases[] = {
        {"abc", 0x352441C2u},
        {"", 0},
        {"123456789", 0xCBF43926u},
        {QByteArray(3 << 20, 'a'), 0x996961EDu}, // more than one read
    };
    for (const Case &c : cases) {
        const QString fileName = folder.filePath(QStringLiteral("crc.bin"));
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.contents);
        // Closing writes out the buffered bytes; without it FileCRC32, which opens the file by
        // name, could see too few.
        file.close();
        EXPECT_EQ(FileCRC32(fileName), c.crc) << c.contents.left(20).constData();
    }
    try {
        FileCRC32(folder.filePath(QStringLiteral("missing.bin")));
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        // A file that cannot be opened raises an error, so it cannot be mistaken for an empty file
        // with CRC 0.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file"))) << e.what();
    }
}

#include "XObjectsTest.moc"
