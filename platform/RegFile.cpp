/*
 * Turns registry export text into a tree of RegKeyNode keys and back again. Reading decodes the
 * bytes, goes through the text line by line and keeps a current key: a bracketed line selects,
 * creates or deletes a key, and the value lines after it act on that key until the next bracketed
 * line. Reading stops at the first error. Writing walks the tree depth first, gives a key its own
 * section and picks the form of a value by its type and bytes. Reader and writer share the quoting
 * and hex rules, so a change to one side needs the matching change on the other.
 */
#include "RegFile.h"

#include <QStringDecoder>
#include <QStringTokenizer>
#include <QVarLengthArray>

#include <vector>

namespace korv {
namespace {

// The writer emits this line and the reader demands it, so a changed text would make files already
// written unreadable.
const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");

bool Fail(RegFileError *error, int line, const QString &message)
{
    if (error) {
        error->line = line;
        error->message = message;
    }
    return false;
}

bool DecodeText(const QByteArray &contents, QString &text)
{
    QByteArrayView bytes = contents;
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    // The byte order mark picks the encoding and is cut off before decoding. Without a mark the
    // bytes count as UTF-8, which is what FormatRegFile writes.
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringDecoder::Utf16LE;
        bytes = bytes.sliced(2);
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringDecoder::Utf16BE;
        bytes = bytes.sliced(2);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes = bytes.sliced(3);
    }
    // Stateless makes a sequence cut off at the end of the file an error instead of a remainder
    // kept for a next call. The assignment below runs the decoding, so hasError means something
    // only after it.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    // Lone surrogates would not survive the file's next write as UTF-8.
    return !decoder.hasError() && QStringView(text).isValidUtf16();
}

// Reads a quoted name or string starting at text[pos] == '"'; "\\" and "\""
// are the only escapes, any other backslash stands for itself.
bool ReadQuoted(QStringView text, qsizetype &pos, QString &result)
{
    // Most names and strings hold no escape: taken whole.
    const qsizetype start = pos + 1;
    // This scan leaves pos alone: when it meets a backslash or runs out of text, the loop further
    // down starts again from the opening quote.
    for (qsizetype end = start; end < text.size() && text.at(end) != u'\\'; ++end) {
        if (text.at(end) == u'"') {
            result = text.sliced(start, end - start).toString();
            pos = end + 1;
            return true;
        }
    }
    result.clear();
    for (++pos; pos < text.size(); ++pos) {
        const QChar c = text.at(pos);
        if (c == u'"') {
            ++pos;
            return true;
        }
        // A backslash that is the last character, or stands before anything but a backslash or
        // quote, falls to the else branch and is kept. So "a\\b\c" yields a\b\c. On success pos
        // ends just behind the closing quote, where the caller goes on.
        if (c == u'\\' && pos + 1 < text.size()
            && (text.at(pos + 1) == u'\\' || text.at(pos + 1) == u'"')) {
            ++pos;
            result += text.at(pos);
        } else {
            result += c;
        }
    }
    return false;
}

bool IsBlankOrComment(QStringView rest)
{
    const QStringView t = rest.trimmed();
    return t.isEmpty() || t.startsWith(u';');
}

// Splits at commas and reads each part as one byte of one or two hex digits: "0a,1,ff," gives the
// three bytes 0a 01 ff. Empty text is a valid value of no bytes. An empty part is accepted only at
// the end; in "0a,,ff" it fails the number conversion.
bool ParseHexBytes(QStringView text, QByteArray &bytes)
{
    bytes.clear();
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return true;
    const auto parts = t.split(u',');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringView part = parts[i].trimmed();
        if (part.isEmpty() && i == parts.size() - 1)
            break;   // a trailing comma
        bool ok = false;
        const uint byte = part.toUInt(&ok, 16);
        // The length test also turns away forms the conversion itself would take, such as "001" or
        // "0x1".
        if (!ok || part.size() > 2 || byte > 0xFF)
            return false;
        bytes.append(char(byte));
    }
    return true;
}

QString Quote(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

// True when the string value can be written as "text" and read back to the
// same bytes: one terminator, no line breaks or zeros, valid UTF-16.
bool FitsQuotedForm(const RegValue &value)
{
    // Building the value anew from its text and comparing the bytes catches what the text alone
    // hides, such as a missing or doubled terminator.
    const QString text = value.Text();
    if (RegValue::FromString(QString(), text).data != value.data)
        return false;
    // The reader takes a quoted string from a single line, so a line break inside it would cut the
    // value in two.
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return false;
    }
    // A lone surrogate turns into a replacement character in UTF-8, so the round trip shows it;
    // such a string goes out as hex bytes instead.
    return QString::fromUtf8(text.toUtf8()) == text;
}

void AppendHex(QString &out, const QString &prefix, const QByteArray &data)
{
    out += prefix;
    qsizetype column = prefix.size();
    for (qsizetype i = 0; i < data.size(); ++i) {
        QString piece = QStringLiteral("%1").arg(uchar(data.at(i)), 2, 16, QLatin1Char('0'));
        if (i + 1 < data.size())
            piece += u',';
        // A line holds at most 77 characters before its backslash. A continuation starts with two
        // spaces, so it takes 25 pieces of three characters: 2 + 25 * 3 = 77. The test on column
        // stops a second break straight after the first.
        if (column + piece.size() > 77 && column > 2) {
            out += QStringLiteral("\\\n  ");
            column = 2;
        }
        out += piece;
        column += piece.size();
    }
    out += u'\n';
}

void AppendValue(QString &out, const RegValue &value)
{
    // The default value has an empty name and is written as @, which the reader turns back into an
    // empty name.
    const QString name = value.name.isEmpty() ? QStringLiteral("@") : Quote(value.name);
    const auto type = RegValueType(value.type);
    // The short forms are used only where they lose nothing. A string that does not fit quotes, or
    // an integer that is not four bytes long, falls through to the last branch, which keeps the
    // type number and the raw bytes.
    if (type == RegValueType::String && FitsQuotedForm(value)) {
        out += name + u'=' + Quote(value.Text()) + u'\n';
    } else if (type == RegValueType::Integer && value.data.size() == 4) {
        // The cast to unsigned gives negative numbers their eight digits: -1 is written as
        // ffffffff, and the reader's cast to qint32 makes it -1 again.
        out += name + QStringLiteral("=dword:%1\n").arg(quint32(value.Integer()), 8, 16, QLatin1Char('0'));
    } else if (type == RegValueType::Binary) {
        AppendHex(out, name + QStringLiteral("=hex:"), value.data);
    } else {
        AppendHex(out, name + QStringLiteral("=hex(%1):").arg(value.type, 0, 16), value.data);
    }
}

void AppendSection(QString &out, const RegKeyNode &node, const QString &path)
{
    out += u'[' + path + QStringLiteral("]\n");
    for (const RegValue &value : node.Values())
        AppendValue(out, value);
    out += u'\n';
}

} // namespace

bool ParseRegFile(const QByteArray &contents, const QString &rootName, RegKeyNode &tree,
                  RegFileError *error)
{
    // Whatever the tree held before is dropped, even if parsing then fails. Most failures further
    // down leave the keys read so far in it, so a caller must not use the tree after a false
    // result.
    tree = RegKeyNode(rootName);
    // A key in memory takes a hundred bytes or more, many times the line
    // that names it; a file that nests many new keys in each line would take
    // hundreds of times its size. The keys made so far may be at most one
    // for each of the shortest lines that name a key ("[", the root, a
    // backslash, a name of one character, "]" and the line's end) that the
    // text read so far could hold, and the keys of one path of the greatest
    // depth: the hive's own files, a key a section, stay within it. Deleting
    // keys gives none back.
    const qsizetype shortestKeyLine = rootName.size() + 5;
    qsizetype keysMade = 0;
    QString text;
    if (!DecodeText(contents, text))
        return Fail(error, 0, QStringLiteral("the file is not UTF-8 or UTF-16 text"));
    // An empty or blank file is accepted without a header and gives just the root key.
    if (QStringView(text).trimmed().isEmpty())
        return true;
    // The lines as views of the text: a list of them would cost more than
    // the text itself.
    qsizetype next = 0;
    int lineNumber = 0;
    // Shared by the main loop and the hex continuation below, so lineNumber and next stay right
    // however many lines one value takes. At the last line next becomes text.size() + 1, which
    // ends the reading on the following call.
    const auto nextLine = [&](QStringView &line) {
        if (next > text.size())
            return false;
        qsizetype end = text.indexOf(u'\n', next);
        if (end < 0)
            end = text.size();
        line = QStringView(text).sliced(next, end - next);
        next = end + 1;
        ++lineNumber;
        return true;
    };

    bool haveHeader = false;
    RegKeyNode *current = nullptr;
    bool skipping = false;   // values of a deleted key
    QStringView line;
    while (nextLine(line)) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';'))
            continue;
        if (!haveHeader) {
            if (t != kHeader)
                return Fail(error, lineNumber, QStringLiteral("the file does not start with \"%1\"").arg(kHeader));
            haveHeader = true;
            continue;
        }

        if (t.startsWith(u'[')) {
            // The last bracket closes the key, so a name may itself contain one: [ROOT\a]b] names
            // the key a]b under ROOT.
            const qsizetype close = t.lastIndexOf(u']');
            if (close < 0 || !IsBlankOrComment(QStringView(t).mid(close + 1)))
                return Fail(error, lineNumber, QStringLiteral("a key line lacks its closing bracket"));
            QStringView inner = t.mid(1, close - 1);
            const bool deletion = inner.startsWith(u'-');
            if (deletion)
                inner = inner.sliced(1);
            // The path's parts as views: most name keys that exist already.
            QVarLengthArray<QStringView, 16> parts;
            for (const QStringView part : inner.tokenize(u'\\'))
                parts.append(part);
            // The root is matched without regard to case. The whole path is checked before the
            // tree is touched, so a rejected line neither creates nor deletes a key.
            if (parts.isEmpty() || parts.first().compare(rootName, Qt::CaseInsensitive) != 0)
                return Fail(error, lineNumber, QStringLiteral("the key \"%1\" is not under %2").arg(inner.toString(), rootName));
            for (qsizetype i = 1; i < parts.size(); ++i) {
                if (parts[i].isEmpty())
                    return Fail(error, lineNumber, QStringLiteral("the key \"%1\" has an empty name in its path").arg(inner.toString()));
                if (parts[i].size() > RegKeyNode::MaxKeyNameLength)
                    return Fail(error, lineNumber, QStringLiteral("a key name is longer than %1 characters")
                                                       .arg(RegKeyNode::MaxKeyNameLength));
            }
            // The root does not count as a level, hence the minus one.
            if (parts.size() - 1 > RegKeyNode::MaxDepth)
                return Fail(error, lineNumber, QStringLiteral("a key lies more than %1 levels deep")
                                                   .arg(RegKeyNode::MaxDepth));
            if (deletion) {
                if (parts.size() == 1)
                    return Fail(error, lineNumber, QStringLiteral("the root key cannot be deleted"));
                // Walks to the parent of the named key; for ROOT\A\B that is A. If a key on the
                // way does not exist there is nothing to delete, and the line passes without an
                // error.
                RegKeyNode *parent = &tree;
                for (qsizetype i = 1; parent && i + 1 < parts.size(); ++i)
                    parent = parent->FindKey(parts[i]);
                if (parent)
                    parent->RemoveKey(parts.last().toString());
                // The key selected before may be the one just removed or lie below it, so the
                // pointer must not survive. With skipping set, the value lines that follow are
                // still checked for their syntax but change nothing.
                current = nullptr;
                skipping = true;
            } else {
                current = &tree;
                for (qsizetype i = 1; i < parts.size(); ++i) {
                    RegKeyNode *key = current->FindKey(parts[i]);
                    // Only a missing key is counted, and the test comes before it is created. With
                    // a root name of four characters the shortest line is 9 long, so after 900
                    // characters of text up to 100 keys plus MaxDepth may have been made.
                    if (!key && ++keysMade > next / shortestKeyLine + RegKeyNode::MaxDepth) {
                        Fail(error, lineNumber, QStringLiteral("the file makes %1 keys in its first %2 lines, more "
                                                               "than one for each line of a key they could hold; keys "
                                                               "nested many to a line take many times the file's size "
                                                               "in memory")
                                                    .arg(keysMade)
                                                    .arg(lineNumber));
                        if (error)
                            error->tooManyKeys = true;
                        // Frees the many keys at once instead of handing them back with the error.
                        tree = RegKeyNode(rootName);
                        return false;
                    }
                    current = key ? key : current->EnsureKey(parts[i]);
                }
                skipping = false;
            }
            continue;
        }

        if (!current && !skipping)
            return Fail(error, lineNumber, QStringLiteral("a value comes before any key"));
        qsizetype pos = 0;
        QString name;
        if (t.startsWith(u'@')) {
            pos = 1;
        } else if (t.startsWith(u'"')) {
            if (!ReadQuoted(t, pos, name))
                return Fail(error, lineNumber, QStringLiteral("a value name lacks its closing quote"));
        } else {
            return Fail(error, lineNumber, QStringLiteral("the line is neither a key nor a value"));
        }
        while (pos < t.size() && t.at(pos).isSpace())
            ++pos;
        if (pos >= t.size() || t.at(pos) != u'=')
            return Fail(error, lineNumber, QStringLiteral("the value \"%1\" lacks its \"=\"").arg(name));
        ++pos;
        const QStringView data = t.mid(pos).trimmed();

        RegValue value;
        value.name = name;
        // The string test comes first, so quoted text such as "-" or "hex:" is data and not a
        // deletion or a byte list.
        if (data.startsWith(u'"')) {
            qsizetype p = 0;
            QString textValue;
            if (!ReadQuoted(data, p, textValue) || !IsBlankOrComment(QStringView(data).mid(p)))
                return Fail(error, lineNumber, QStringLiteral("the string of \"%1\" is not closed properly").arg(name));
            value = RegValue::FromString(name, textValue);
        } else if (data == u"-") {
            // Under a deleted key there is no current key, so the removal is simply passed over.
            if (current)
                current->RemoveValue(name);
            continue;
        } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            const QStringView digits = data.mid(6).trimmed();
            bool ok = false;
            const uint number = digits.toUInt(&ok, 16);
            if (!ok || digits.isEmpty() || digits.size() > 8)
                return Fail(error, lineNumber, QStringLiteral("the dword of \"%1\" is not 1 to 8 hexadecimal digits").arg(name));
            value = RegValue::FromInteger(name, qint32(number));
        } else if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            quint32 type = quint32(RegValueType::Binary);
            qsizetype colon = data.indexOf(u':');
            if (colon < 0)
                return Fail(error, lineNumber, QStringLiteral("the hex data of \"%1\" lacks its \":\"").arg(name));
            const QStringView kind = data.left(colon).trimmed();
            if (kind.compare(QLatin1String("hex"), Qt::CaseInsensitive) != 0) {
                bool ok = false;
                // For "hex(7)" the kind has six characters and mid(4, 1) yields "7", read as a
                // hexadecimal type number. "hex()" is too short, leaves ok false and is refused.
                if (kind.size() > 5 && kind.at(3) == u'(' && kind.endsWith(u')'))
                    type = kind.mid(4, kind.size() - 5).toUInt(&ok, 16);
                if (!ok)
                    return Fail(error, lineNumber, QStringLiteral("the type \"%1\" of \"%2\" is not known").arg(kind.toString(), name));
            }
            QString hex = data.mid(colon + 1).trimmed().toString();
            // Errors in the data name the line where the value began, since lineNumber moves on
            // with each continuation.
            const int firstLine = lineNumber;
            // Each round drops the trailing backslash and joins the next line without its indent:
            // "01,\" followed by "  02" becomes "01,02". A backslash with no line after it is an
            // error.
            while (hex.endsWith(u'\\')) {
                hex.chop(1);
                QStringView more;
                if (!nextLine(more))
                    return Fail(error, firstLine, QStringLiteral("the hex data of \"%1\" ends with a continuation").arg(name));
                hex += more.trimmed();
            }
            QByteArray bytes;
            if (!ParseHexBytes(hex, bytes))
                return Fail(error, firstLine, QStringLiteral("the hex data of \"%1\" is not a list of bytes").arg(name));
            value.type = type;
            value.data = bytes;
        } else {
            return Fail(error, lineNumber, QStringLiteral("the data of \"%1\" is of no known form").arg(name));
        }
        if (current)
            current->SetValue(value);
    }
    if (!haveHeader)
        return Fail(error, 0, QStringLiteral("the file has no \"%1\" line").arg(kHeader));
    return true;
}

QByteArray FormatRegFile(const RegKeyNode &tree, const QString &rootName, qint64 maxBytes)
{
    // Written a section at a time: the text of a large hive as one string
    // would cost twice the file.
    QByteArray out = (kHeader + QStringLiteral("\n\n")).toUtf8();
    QString section;
    // False once the text is past maxBytes.
    const auto appendSection = [&](const RegKeyNode &node, const QString &path) {
        section.clear();
        AppendSection(section, node, path);
        out += section.toUtf8();
        // A negative maxBytes means no limit. The size is tested after a section is added, so text
        // that was cut short is longer than maxBytes, and that is how the caller can tell it from
        // a complete one.
        return maxBytes < 0 || out.size() <= maxBytes;
    };
    // The root gets a section only when it has values. Other keys get one even without values,
    // because a key with no section and no subkeys would be lost on reading.
    if (!tree.Values().empty() && !appendSection(tree, rootName))
        return out;
    // Depth first with a stack of positions; path holds the current key's path.
    struct Level {
        const RegKeyNode *node;
        size_t next;
        qsizetype pathLength;
    };
    QString path = rootName;
    std::vector<Level> levels{{&tree, 0, path.size()}};
    while (!levels.empty()) {
        // This reference is valid only until push_back below, which may move the levels; nothing
        // may use it after that.
        Level &level = levels.back();
        if (level.next == level.node->Keys().size()) {
            levels.pop_back();
            continue;
        }
        const RegKeyNode &key = *level.node->Keys()[level.next++];
        // Cuts off what the previous sibling and its subkeys added: after ROOT\A\B the path goes
        // back to ROOT before \C is appended.
        path.truncate(level.pathLength);
        path += u'\\';
        path += key.Name();
        if (!appendSection(key, path))
            return out;
        levels.push_back({&key, 0, path.size()});
    }
    return out;
}

} // namespace korv
