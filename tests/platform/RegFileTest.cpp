/*
 * Checks the reading and writing of registry text and the key tree that holds it in memory.
 * SampleTree supplies a tree whose text is compared piece by piece, then parsed and formatted
 * again, which must give the same bytes. The refusal tests hand in damaged text or keys beyond the
 * limits and look at the line or the reason reported. The RegKeyNode tests use the tree alone:
 * lookup by name, order after removals, copies and very deep chains. All of it happens in memory,
 * without a file on disk.
 */
#include "RegFile.h"

#include <QStringDecoder>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

// Both the parser and the writer are given this root name. A section line has to start with it, in
// any letter case; one under another root is refused.
const QString kRoot = QStringLiteral("HKEY_CURRENT_USER");

// A failed parse is recorded as a test failure but does not stop the caller, because the ASSERT
// macros cannot be used in a function that returns a value. The tree is then returned as the
// parser left it.
RegKeyNode Parse(const QByteArray &text)
{
    RegKeyNode tree;
    RegFileError error;
    EXPECT_TRUE(ParseRegFile(text, kRoot, tree, &error)) << error.line << ": " << error.message.toStdString();
    return tree;
}

// Every value type, names that need escaping, the default value, empty and
// nested keys.
RegKeyNode SampleTree()
{
    RegKeyNode tree(kRoot);
    // Ensure creates whatever is missing along the path and returns the last key, so the two keys
    // above KORV come into being without values.
    RegKeyNode *korv = tree.Ensure({QStringLiteral("Software"), QStringLiteral("Quellton, Inc."), QStringLiteral("KORV")});
    korv->SetValue(RegValue::FromString(QStringLiteral("Path"), QStringLiteral("C:\\Temp\\\"x\"")));
    // An empty name stands for the key's default value, which the file writes as @.
    korv->SetValue(RegValue::FromString(QString(), QStringLiteral("default")));
    korv->SetValue(RegValue::FromString(QStringLiteral("Say \"hi\"\\"), QString()));
    // A quoted string in the file cannot run over a line break, so this value tests the second
    // form a string can take, hex(1) with its UTF-16 bytes.
    korv->SetValue(RegValue::FromString(QStringLiteral("Lines"), QStringLiteral("one\r\ntwo")));
    korv->SetValue(RegValue::FromString(QStringLiteral("Unicode"), QStringLiteral("Größe ✓")));
    korv->SetValue(RegValue::FromString(QStringLiteral("Home"), QStringLiteral("%HOME%\\x"), RegValueType::ExpandString));
    korv->SetValue(RegValue::FromInteger(QStringLiteral("Count"), -1));
    korv->SetValue(RegValue::FromInteger(QStringLiteral("Small"), 10));
    // 70 bytes counting up by 7 and wrapping at 256: the 38th is 259 - 256 = 3. At three
    // characters a byte they need far more than one line of 80, which forces continuation lines.
    QByteArray bytes;
    for (int i = 0; i < 70; ++i)
        bytes.append(char(i * 7));
    korv->SetValue(RegValue::FromBinary(QStringLiteral("Blob"), bytes));
    korv->SetValue(RegValue::FromBinary(QStringLiteral("Empty"), QByteArray()));
    // Filled in by hand to cover a type for which the sample uses no factory function. The
    // explicit length keeps the zero bytes of the data.
    RegValue multi;
    multi.name = QStringLiteral("Multi");
    multi.type = 7;
    multi.data = QByteArray("a\0\0\0\0\0", 6);
    korv->SetValue(multi);
    // Paths given to Ensure are relative to the key it is called on. Servers is added before Rank
    // and has to be written before it.
    korv->Ensure({QStringLiteral("Servers"), QStringLiteral("Quellton Web Service")});
    korv->Ensure({QStringLiteral("Rank")})->SetValue(RegValue::FromInteger(QStringLiteral("A"), 2));
    return tree;
}

// Lines of a new chain of keys each, nested 511 levels: a key for every two
// bytes of the file.
QByteArray ChainedKeys(int lines)
{
    QByteArray text = "Windows Registry Editor Version 5.00\n\n";
    // The xyz key is one level and MaxDepth - 2 more follow, MaxDepth - 1 in all. The chain thus
    // stays within the depth limit, and only the number of keys can be the reason for a refusal.
    const QByteArray chain = QByteArray("\\a").repeated(RegKeyNode::MaxDepth - 2) + "]\n";
    for (int i = 0; i < lines; ++i)
        text += "[HKEY_CURRENT_USER\\xyz" + QByteArray::number(i) + chain;
    return text;
}

} // namespace

TEST(RegFile, WritesTheRegeditFormat)
{
    // Every key on the path gets a section of its own, even without values, and values follow in
    // the order they were set. Backslashes and quotes are escaped in names as in strings. The
    // integer -1 comes out as its 32-bit pattern ffffffff and 10 as 0000000a.
    const QString text = QString::fromUtf8(FormatRegFile(SampleTree(), kRoot));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Windows Registry Editor Version 5.00\n\n"
                                               "[HKEY_CURRENT_USER\\Software]\n\n"
                                               "[HKEY_CURRENT_USER\\Software\\Quellton, Inc.]\n\n"
                                               "[HKEY_CURRENT_USER\\Software\\Quellton, Inc.\\KORV]\n"
                                               "\"Path\"=\"C:\\\\Temp\\\\\\\"x\\\"\"\n"
                                               "@=\"default\"\n"
                                               "\"Say \\\"hi\\\"\\\\\"=\"\"\n"
                                               "\"Lines\"=hex(1):6f,00,6e,00,65,00,0d,00,0a,00,74,00,77,00,6f,00,00,00\n"
                                               "\"Unicode\"=\"Größe ✓\"\n"
                                               "\"Home\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,5c,00,78,00,00,00\n"
                                               "\"Count\"=dword:ffffffff\n"
                                               "\"Small\"=dword:0000000a\n"
                                               "\"Blob\"=hex:00,07,0e,15,")))
        << text.toStdString();
    // Binary data of no bytes still writes its type and colon, so that it reads back as an empty
    // value instead of a missing one.
    EXPECT_TRUE(text.contains(QStringLiteral("\"Empty\"=hex:\n\"Multi\"=hex(7):61,00,00,00,00,00\n\n"
                                             "[HKEY_CURRENT_USER\\Software\\Quellton, Inc.\\KORV\\Servers]\n\n"
                                             "[HKEY_CURRENT_USER\\Software\\Quellton, Inc.\\KORV\\Servers\\Quellton Web Service]\n\n"
                                             "[HKEY_CURRENT_USER\\Software\\Quellton, Inc.\\KORV\\Rank]\n"
                                             "\"A\"=dword:00000002\n")));
    // Long binary data continues on indented lines of at most 80 characters.
    EXPECT_TRUE(text.contains(QStringLiteral(",\\\n  ")));
    // The loop measures section lines as well. The longest in the sample takes 77 characters, so a
    // longer key name in SampleTree could trip it.
    for (const QString &line : text.split(u'\n'))
        EXPECT_LE(line.size(), 80) << line.toStdString();
}

TEST(RegFile, RoundTripKeepsEveryValueAndOrder)
{
    const RegKeyNode tree = SampleTree();
    const QByteArray text = FormatRegFile(tree, kRoot);
    const RegKeyNode back = Parse(text);
    // Equal bytes after a second pass cover spelling, order and types in one comparison.
    EXPECT_EQ(FormatRegFile(back, kRoot), text);
    // The casts are there only to call Find on a const tree; nothing is changed through them. The
    // path is spelled in other letter case to show that the parsed tree ignores it.
    const RegKeyNode *korv = const_cast<RegKeyNode &>(back).Find(
        {QStringLiteral("software"), QStringLiteral("QUELLTON, INC."), QStringLiteral("korv")});
    ASSERT_NE(korv, nullptr);
    const RegKeyNode *original = const_cast<RegKeyNode &>(tree).Find(
        {QStringLiteral("Software"), QStringLiteral("Quellton, Inc."), QStringLiteral("KORV")});
    EXPECT_EQ(korv->Values(), original->Values());
    EXPECT_EQ(korv->FindValue(QStringLiteral("path"))->Text(), QStringLiteral("C:\\Temp\\\"x\""));
    EXPECT_EQ(korv->FindValue(QStringLiteral("Lines"))->Text(), QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(korv->FindValue(QStringLiteral("Home"))->type, quint32(RegValueType::ExpandString));
    EXPECT_EQ(korv->FindValue(QStringLiteral("Count"))->Integer(), -1);
}

TEST(RegFile, ReadsWhatRegeditWrites)
{
    // UTF-16LE with byte order mark, CRLF, comments, continued hex lines,
    // sections and names in other cases, deletions.
    const QString text = QStringLiteral(
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "; exported\r\n"
        "[HKEY_CURRENT_USER\\Software\\KORV]\r\n"
        "\"Name\"=\"first\"\r\n"
        "\"Data\"=hex:01,02,\\\r\n"
        "  03,04\r\n"
        "\"Gone\"=dword:00000001\r\n"
        "@=\"x\"\r\n"
        "\r\n"
        "[hkey_current_user\\software\\korv]\r\n"
        "\"NAME\"=\"second\"\r\n"
        "\"Gone\"=-\r\n"
        "\"Word\"=hex(4):05,00,00,00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Old]\r\n"
        "[-HKEY_CURRENT_USER\\Software\\Old]\r\n");
    // The byte order mark goes first, then the low byte of each character before its high byte.
    // Splitting by hand gives little-endian text whatever the byte order of the machine.
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    RegKeyNode tree = Parse(bytes);
    RegKeyNode *key = tree.Find({QStringLiteral("Software"), QStringLiteral("KORV")});
    ASSERT_NE(key, nullptr);
    // Name, Data, the default value and Word remain. Gone was set in the first section and taken
    // out by "Gone"=- in the second, which closes the gap: Word stands at index 3.
    ASSERT_EQ(key->Values().size(), 4u);
    EXPECT_EQ(key->Values()[0].name, QStringLiteral("Name"));   // first spelling kept
    EXPECT_EQ(key->Values()[0].Text(), QStringLiteral("second"));
    // The backslash at the end of the line joins both hex lines into one value of four bytes.
    EXPECT_EQ(key->Values()[1].data, QByteArray("\x01\x02\x03\x04"));
    EXPECT_EQ(key->Values()[2].name, QString());
    // hex(4) is the long way to write a dword, low byte first, so 05,00,00,00 reads as 5.
    EXPECT_EQ(key->Values()[3].Integer(), 5);
    EXPECT_EQ(tree.Find({QStringLiteral("Software"), QStringLiteral("Old")}), nullptr);
    // The two spellings of the KORV section lead to one key, and the section with the minus sign
    // removed Old again, so one key is left on each of the two levels.
    EXPECT_EQ(tree.Keys().size(), 1u);
    EXPECT_EQ(tree.Keys()[0]->Keys().size(), 1u);
}

TEST(RegFile, RefusesDamagedText)
{
    const QByteArray header = "Windows Registry Editor Version 5.00\n\n";
    const struct {
        QByteArray text;
        int line;
    } cases[] = {
        {"REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n", 1},
        {header + "\"a\"=\"b\"\n", 3},                                   // value before any key
        {header + "[HKEY_LOCAL_MACHINE\\A]\n", 3},                       // other hive
        {header + "[HKEY_CURRENT_USER\\A\n", 3},                         // no closing bracket
        {header + "[HKEY_CURRENT_USER\\A\\\\B]\n", 3},                   // empty key name
        {header + "[HKEY_CURRENT_USER\\A]\n\"a\"=\"unclosed\n", 4},
        {header + "[HKEY_CURRENT_USER\\A]\n\"a\"=dword:123456789\n", 4},
        {header + "[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01,xyz\n", 4},
        {header + "[HKEY_CURRENT_USER\\A]\n\"a\"=hex(q):01\n", 4},
        {header + "[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01,\\", 4},         // continuation at the end
        {header + "[HKEY_CURRENT_USER\\A]\n\"a\"=something\n", 4},
        {header + "[HKEY_CURRENT_USER\\A]\nnot a value\n", 4},
        {"Windows Registry Editor Version 5.00\n\xC3\x28\n", 0},          // not UTF-8
    };
    for (const auto &c : cases) {
        RegKeyNode tree;
        RegFileError error;
        EXPECT_FALSE(ParseRegFile(c.text, kRoot, tree, &error)) << c.text.toStdString();
        EXPECT_EQ(error.line, c.line) << c.text.toStdString();
        EXPECT_FALSE(error.message.isEmpty());
    }
    // A blank file is an empty hive, not damage.
    RegKeyNode tree;
    // The error argument may be left out when only success matters.
    EXPECT_TRUE(ParseRegFile(QByteArray("\n \n"), kRoot, tree));
    EXPECT_TRUE(tree.Keys().empty());
}

namespace {

// A hand-made hive of one key `levels` deep, each level named `name`.
QByteArray DeepHive(int levels, const QByteArray &name = "a")
{
    QByteArray text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER";
    // Each level takes a backslash and the name, so 300,000 levels of "a" come to 600,000 bytes,
    // reserved in one go.
    text.reserve(text.size() + qsizetype(levels) * (name.size() + 1) + 16);
    for (int i = 0; i < levels; ++i)
        text += '\\' + name;
    return text + "]\n\"v\"=dword:00000001\n";
}

} // namespace

TEST(RegFile, RefusesKeysBeyondWindowsLimits)
{
    // MaxDepth + 1 and MaxKeyNameLength + 1 are the first values past each limit; the limits
    // themselves are accepted further down. The last row shows that a deletion, which makes no
    // keys, is held to the same depth.
    const struct {
        const char *name;
        QByteArray text;
        const char *reason;
    } cases[] = {
        {"300,000 levels", DeepHive(300000), "levels deep"},
        {"one level too many", DeepHive(RegKeyNode::MaxDepth + 1), "levels deep"},
        {"a name too long", DeepHive(2, QByteArray(RegKeyNode::MaxKeyNameLength + 1, 'n')), "longer than"},
        {"a deletion too deep", DeepHive(1) + "[-HKEY_CURRENT_USER" + QByteArray("\\a").repeated(300000) + "]\n",
         "levels deep"},
    };
    for (const auto &c : cases) {
        RegKeyNode tree;
        RegFileError error;
        EXPECT_FALSE(ParseRegFile(c.text, kRoot, tree, &error)) << c.name;
        EXPECT_TRUE(error.message.contains(QLatin1String(c.reason))) << c.name << ": " << error.message.toStdString();
    }

    // At the limits a file reads and writes back unchanged.
    const QByteArray longName(RegKeyNode::MaxKeyNameLength, 'n');
    // Levels are counted below the root, by the limit as well as by Height, so a chain of MaxDepth
    // names is just allowed.
    RegKeyNode deepest = Parse(DeepHive(RegKeyNode::MaxDepth));
    EXPECT_EQ(deepest.Height(), RegKeyNode::MaxDepth);
    const QByteArray text = FormatRegFile(deepest, kRoot);
    EXPECT_EQ(FormatRegFile(Parse(text), kRoot), text);
    // Three levels of names at full length pass, so the length limit applies to each name and not
    // to the whole path.
    EXPECT_EQ(Parse(DeepHive(3, longName)).Height(), 3);
}

// A key in memory takes a hundred bytes or more, where a line that nests
// hundreds of new keys gives each two bytes of the file: such a file is
// refused once it has made a key for each line of a key it could hold, long
// before its end. The same keys as the hive writes them, a line each, read.
TEST(RegFile, RefusesKeysNestedManyToALine)
{
    constexpr int Lines = 2000;
    RegKeyNode tree;
    RegFileError error;
    EXPECT_FALSE(ParseRegFile(ChainedKeys(Lines), kRoot, tree, &error));
    EXPECT_TRUE(error.message.contains(QLatin1String("keys nested many to a line"))) << error.message.toStdString();
    // Lines / 5 is 400: the parser has to give up within the first fifth of the file and not after
    // building all its keys.
    EXPECT_LT(error.line, Lines / 5) << "it stops where its keys outnumber what its size allows";
    // A refused file leaves no half-built keys in the caller's tree.
    EXPECT_TRUE(tree.Keys().empty());

    RegKeyNode chains(kRoot);
    // The chains have the shape that was refused above, but the writer gives each key a line with
    // its full path. The text is then long enough for the number of keys it makes.
    for (const QString &top : {QStringLiteral("xyz0"), QStringLiteral("xyz1"), QStringLiteral("xyz2")})
        chains.Ensure(QStringList(top) + QStringList(RegKeyNode::MaxDepth - 2, QStringLiteral("a")));
    const RegKeyNode read = Parse(FormatRegFile(chains, kRoot));
    ASSERT_EQ(read.Keys().size(), 3u);
    // The top key plus MaxDepth - 2 below it.
    EXPECT_EQ(read.Height(), RegKeyNode::MaxDepth - 1);
}

TEST(RegKeyNode, TreesOfAnyDepthCopyAndFreeWithoutRecursion)
{
    // Far deeper than a file may hold (only code builds such a tree), on a
    // stack that a recursion through 20,000 levels would overflow.
    const int levels = 20000;
    // The work runs on its own thread because the stack size can be chosen there. 256 KB over
    // 20,000 levels leaves about 13 bytes a level, less than a function call takes, so a recursion
    // over the tree would crash.
    QThread *thread = QThread::create([levels] {
        auto tree = std::make_unique<RegKeyNode>(kRoot);
        RegKeyNode *node = tree.get();
        // Each step goes on from the key just made, so the chain grows without walking down again
        // from the root.
        for (int i = 0; i < levels; ++i)
            node = node->Ensure({QStringLiteral("a")});
        node->SetValue(RegValue::FromInteger(QStringLiteral("leaf"), 7));

        RegKeyNode copy(*tree);
        EXPECT_EQ(copy.Height(), levels);
        RegKeyNode merged(kRoot);
        merged.Merge(copy);
        EXPECT_EQ(merged.Height(), levels);
        // The deep chain is freed in three ways from here: by the destructor, by assigning over
        // it, and by removing the topmost key. The last one also finds "a" under the name "A".
        tree.reset();
        copy = RegKeyNode(kRoot);
        EXPECT_TRUE(merged.RemoveKey(QStringLiteral("A")));
    });
    // Has to come before start, because the size is applied when the thread is created.
    thread->setStackSize(256 * 1024);
    thread->start();
    EXPECT_TRUE(thread->wait(60000));
    delete thread;
}

// Keys of a few names find them without an index, larger ones with it:
// every name is found, without regard to case, while a key grows past the
// index's threshold and while its names are removed in a scattered order.
TEST(RegKeyNode, NamesAreFoundAsAKeyGrowsAndShrinks)
{
    RegKeyNode key(kRoot);
    const int count = 60;
    const auto name = [](int i) { return QStringLiteral("Name%1").arg(i); };
    // All names so far are looked up again after each addition, so the change from a plain search
    // to the index is checked at whatever size it happens.
    for (int i = 0; i < count; ++i) {
        key.SetValue(RegValue::FromInteger(name(i), i));
        key.Ensure({name(i)});
        for (int j = 0; j <= i; ++j) {
            ASSERT_EQ(key.IndexOfValue(name(j).toUpper()), j) << i;
            ASSERT_NE(key.FindKey(name(j).toLower()), nullptr) << i;
        }
    }
    std::vector<bool> removed(count, false);
    for (int step = 0; step < count; ++step) {
        // 37 and 60 have no common factor, so the steps visit each number from 0 to 59 exactly
        // once: 0, 37, 14, 51 and so on. With a count that is a multiple of 37 the numbers would
        // repeat and the removals fail.
        const int gone = (step * 37) % count;
        ASSERT_TRUE(key.RemoveValue(name(gone)));
        ASSERT_TRUE(key.RemoveKey(name(gone).toUpper()));
        removed[size_t(gone)] = true;
        for (int j = 0; j < count; ++j) {
            // Looks for the removed names as well as the remaining ones, so both a stale entry and
            // a lost one are noticed.
            ASSERT_EQ(key.FindValue(name(j)) != nullptr, !removed[size_t(j)]) << step << " " << j;
            ASSERT_EQ(key.FindKey(name(j)) != nullptr, !removed[size_t(j)]) << step << " " << j;
            if (!removed[size_t(j)]) {
                // Compares the number too, since a position not adjusted after a removal would
                // find some value, but the wrong one.
                ASSERT_EQ(key.FindValue(name(j))->Integer(), j);
            }
        }
    }
    EXPECT_TRUE(key.Values().empty());
    EXPECT_TRUE(key.Keys().empty());
}

// The per-key index: lookups ignore case (beyond ASCII too), insertion order
// holds, and positions follow removals.
TEST(RegKeyNode, LookupTableFollowsCaseOrderAndRemoval)
{
    RegKeyNode key(kRoot);
    const int count = 1000;
    for (int i = 0; i < count; ++i) {
        key.SetValue(RegValue::FromInteger(QStringLiteral("Wert%1").arg(i), i));
        key.Ensure({QStringLiteral("Schlüssel%1").arg(i)});
    }
    // The numbered names take positions 0 to 999, so this one gets 1000 and the default value
    // after it 1001.
    key.SetValue(RegValue::FromInteger(QStringLiteral("Ärger"), -1));
    key.SetValue(RegValue::FromInteger(QString(), -2));   // the default value

    // "Wert" is the beginning of a thousand names and must still not match, as only whole names
    // count. The empty name finds the default value.
    const struct {
        QString name;
        qsizetype index;
    } lookups[] = {
        {QStringLiteral("wert0"), 0},
        {QStringLiteral("WERT999"), 999},
        {QStringLiteral("äRGER"), count},
        {QString(), count + 1},
        {QStringLiteral("Wert1000"), -1},
        {QStringLiteral("Wert"), -1},
    };
    for (const auto &l : lookups)
        EXPECT_EQ(key.IndexOfValue(l.name), l.index) << l.name.toStdString();
    ASSERT_NE(key.FindKey(QStringLiteral("SCHLÜSSEL500")), nullptr);
    EXPECT_EQ(key.FindKey(QStringLiteral("SCHLÜSSEL500"))->Name(), QStringLiteral("Schlüssel500"));

    // A change keeps the first spelling and the place.
    key.SetValue(RegValue::FromInteger(QStringLiteral("WERT5"), 55));
    // Set as "WERT5", the value is found as "Wert5" and only its contents change.
    EXPECT_EQ(key.Values()[5].name, QStringLiteral("Wert5"));
    EXPECT_EQ(key.Values()[5].Integer(), 55);

    // Removals shift what follows; a name added again goes to the end.
    EXPECT_TRUE(key.RemoveValue(QStringLiteral("wert10")));
    EXPECT_FALSE(key.RemoveValue(QStringLiteral("Wert10")));
    EXPECT_TRUE(key.RemoveKey(QStringLiteral("schlüssel10")));
    // With position 10 gone, what follows moves up by one: Wert11 from 11 to 10, Ärger from 1000
    // to 999, and the key Schlüssel999 to 998.
    EXPECT_EQ(key.IndexOfValue(QStringLiteral("Wert11")), 10);
    EXPECT_EQ(key.IndexOfValue(QStringLiteral("ärger")), count - 1);
    EXPECT_EQ(key.Keys()[10]->Name(), QStringLiteral("Schlüssel11"));
    EXPECT_EQ(key.FindKey(QStringLiteral("Schlüssel999")), key.Keys()[998].get());
    key.SetValue(RegValue::FromInteger(QStringLiteral("WERT10"), 10));
    // 1002 values less the removed one leave positions 0 to 1000, so the name added again gets
    // 1001. It takes the new spelling, since no older one is left to keep.
    EXPECT_EQ(key.IndexOfValue(QStringLiteral("wert10")), count + 1);
    EXPECT_EQ(key.Values().back().name, QStringLiteral("WERT10"));
    // Compares the index with the list itself, so that each value is found at the very place where
    // it stands.
    for (qsizetype i = 0; i < qsizetype(key.Values().size()); ++i)
        EXPECT_EQ(key.IndexOfValue(key.Values()[size_t(i)].name), i);

    // A copy carries its own index.
    RegKeyNode copy(key);
    // Removing from the original moves its Wert1 to position 0, while the copy has to go on
    // answering 1.
    key.RemoveValue(QStringLiteral("Wert0"));
    EXPECT_EQ(copy.IndexOfValue(QStringLiteral("Wert1")), 1);
    // Compares addresses: the copy's index has to lead to the copy's own key, not to the one in
    // the original.
    EXPECT_EQ(copy.FindKey(QStringLiteral("schlüssel1")), copy.Keys()[1].get());
}
